#include "earlierrecordings.h"

#include "database.h"
#include "dayquery.h"
#include "resultrow.h"

#include <QStringBuilder>
#include <QStringList>

namespace {

enum Column { ServerColumn, LetterColumn, DayColumn, TimeColumn, CapacityColumn, FreeColumn };

QString queryFor(qsizetype days)
{
    QStringList placeholders;
    for (qsizetype i = 0; i < days; ++i)
        placeholders << QStringLiteral("?");
    return QStringLiteral("SELECT Server.Server, Laufwerke.Laufwerk, Laufwerke.Datum, Laufwerke.Zeit,"
                          " Laufwerke.Kapazitaet, Laufwerke.Frei"
                          " FROM Laufwerke INNER JOIN Server ON Server.ID = Laufwerke.ServerID"
                          " WHERE Laufwerke.Datum IN (")
           % placeholders.join(QStringLiteral(", ")) % QStringLiteral(")");
}

} // namespace

EarlierRecordings::EarlierRecordings(Database &database, const std::vector<QDate> &days)
{
    QVariantList values;
    for (const QDate &day : days)
        values << day;
    database.readRows(queryFor(values.size()), values, [this](const ResultRow &row) {
        DayRow recording{row.text(ServerColumn), row.date(DayColumn), row.time(TimeColumn), row.text(LetterColumn),
                         DayQuery::megabytes(row, CapacityColumn), DayQuery::megabytes(row, FreeColumn), std::nullopt};
        const QString at = key(recording.server, recording.laufwerk, recording.datum);
        const auto found = m_rows.constFind(at);
        if (found == m_rows.cend() || found->zeit < recording.zeit)
            m_rows.insert(at, recording);
    }, QStringLiteral("Die Aufzeichnungen der Vortage konnten nicht gelesen werden"));
}

std::optional<DayRow> EarlierRecordings::find(const QString &server, const QString &letter, const QDate &day) const
{
    const auto found = m_rows.constFind(key(server, letter, day));
    if (found == m_rows.cend())
        return std::nullopt;
    return *found;
}

QString EarlierRecordings::key(const QString &server, const QString &letter, const QDate &day)
{
    return server % QLatin1Char('\n') % letter % QLatin1Char('\n') % day.toString(Qt::ISODate);
}
