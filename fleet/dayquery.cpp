#include "dayquery.h"

#include "database.h"
#include "resultrow.h"
#include "tools.h"

namespace {

// Positions of the selected columns in the query's first line.
enum SelectedColumn { ServerColumn, DatumColumn, ZeitColumn, LaufwerkColumn, KapazitaetColumn, FreiColumn };

} // namespace

DayQuery::DayQuery(Database &database)
    : m_database(database)
{
}

QStringList DayQuery::lines(const QDate &day)
{
    return {
        QStringLiteral("SELECT Server.Server, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, "
                       "Laufwerke.Kapazitaet, Laufwerke.Frei"),
        QStringLiteral("FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID"),
        QStringLiteral("WHERE (((Laufwerke.Datum)=%1))").arg(tools::SqlDateLiteral(day)),
        QStringLiteral("order by server,datum,laufwerk"),
    };
}

std::vector<DayRow> DayQuery::run(const QDate &day)
{
    // The rows are copied out as they come, straight from the engine; nothing is kept open afterwards.
    std::vector<DayRow> rows;
    m_database.readRows(lines(day).join(QLatin1Char('\n')), {}, [&rows](const ResultRow &result) {
        DayRow row;
        row.server = result.text(ServerColumn);
        row.datum = result.date(DatumColumn);
        row.zeit = result.time(ZeitColumn);
        row.laufwerk = result.text(LaufwerkColumn);
        row.kapazitaet = megabytes(result, KapazitaetColumn);
        row.frei = megabytes(result, FreiColumn);
        queryCalcFields(row);
        rows.push_back(std::move(row));
    }, QStringLiteral("Die Abfrage ist fehlgeschlagen"));
    return rows;
}

Megabytes DayQuery::megabytes(const ResultRow &row, int column)
{
    return row.integer(column);
}

void DayQuery::queryCalcFields(DayRow &row)
{
    // The product is formed in floating point: Frei × 100 leaves the 32-bit range above 21474836 MB.
    // Without a capacity there is no share to show.
    if (!row.kapazitaet || *row.kapazitaet == 0) {
        row.prozent.reset();
        return;
    }
    row.prozent = double(row.frei.value_or(0)) * 100.0 / double(*row.kapazitaet);
}
