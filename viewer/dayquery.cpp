#include "dayquery.h"

#include "database.h"
#include "tools.h"

#include <QSqlQuery>

namespace {

// Positions of the selected columns in the query's first line.
enum SelectedColumn { ServerColumn, DatumColumn, ZeitColumn, LaufwerkColumn, KapazitaetColumn, FreiColumn };

std::optional<qint32> optionalInt(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint32 number = value.toInt(&ok);
    return ok ? std::optional<qint32>(number) : std::nullopt;
}

} // namespace

DayQuery::DayQuery(Database &database)
    : m_query(database)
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
    m_query.close();
    m_query.setLines(lines(day));
    m_query.open();

    std::vector<DayRow> rows;
    rows.reserve(std::max(m_query.recordCount(), 0));
    const QSqlQuery &result = m_query.sqlQuery();
    while (m_query.next()) {
        DayRow row;
        row.server = result.value(ServerColumn).toString();
        row.datum = Database::dateFromValue(result.value(DatumColumn));
        row.zeit = Database::timeFromValue(result.value(ZeitColumn));
        row.laufwerk = result.value(LaufwerkColumn).toString();
        row.kapazitaet = optionalInt(result.value(KapazitaetColumn));
        row.frei = optionalInt(result.value(FreiColumn));
        queryCalcFields(row);
        rows.push_back(std::move(row));
    }
    // The rows are held; an open SQLite statement would keep its snapshot of the file.
    m_query.close();
    return rows;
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
