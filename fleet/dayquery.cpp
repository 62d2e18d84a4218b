#include "dayquery.h"

#include "database.h"
#include "resultrow.h"
#include "tools.h"

#include <limits>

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

std::optional<qint32> DayQuery::megabytes(const ResultRow &row, int column)
{
    const std::optional<qint64> number = row.integer(column);
    if (!number || *number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(*number);
}

void DayQuery::queryCalcFields(DayRow &row)
{
    // The product is formed in 64 bits: Frei × 100 leaves the 32-bit range above 21474836 MB.
    // Without a capacity there is no share to show.
    if (!row.kapazitaet || *row.kapazitaet == 0) {
        row.prozent.reset();
        return;
    }
    const qint64 freeTimesHundred = qint64(row.frei.value_or(0)) * 100;
    row.prozent = double(freeTimesHundred) / double(*row.kapazitaet);
}
