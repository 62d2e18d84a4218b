/*
 * Builds the day report. The constructor runs the day query once and keeps its rows, and both text
 * and csv render those same rows without querying again. text lays the rows out in a ten-column
 * table, with names, dates and letters on the left and the figures on the right, in the given
 * locale. csv hands the rows unchanged to fleetcsv.
 */
#include "dayreport.h"

#include "dayquery.h"
#include "daytext.h"
#include "fleetcsv.h"
#include "texttable.h"

DayReport::DayReport(Database &database, const QDate &day)
    : m_rows(DayQuery(database).run(day))
{
}

QString DayReport::text(const QLocale &locale) const
{
    using Align = TextTable::Align;
    TextTable table({{QStringLiteral("Server"), Align::Left}, {QStringLiteral("Datum"), Align::Left},
                     {QStringLiteral("Zeit"), Align::Left}, {QStringLiteral("Laufwerk"), Align::Left},
                     {QStringLiteral("Kapazitaet"), Align::Right}, {QStringLiteral("Frei"), Align::Right},
                     {QStringLiteral("Prozent"), Align::Right}, {QStringLiteral("Dateien"), Align::Right},
                     {QStringLiteral("Dateien frei"), Align::Right}, {QStringLiteral("Prozent Dateien"), Align::Right}});
    for (const DayRow &row : m_rows) {
        // The three file columns stay empty for a row without file counts, so such rows still line
        // up with the others in the same table.
        const std::optional<FileCounts> &files = row.files;
        table.addRow({row.server, daytext::date(row.day), daytext::time(row.time), row.letter,
                      daytext::megabytes(row.capacityMb, locale), daytext::megabytes(row.freeMb, locale),
                      daytext::percent(row.freePercent, locale), files ? locale.toString(files->total) : QString(),
                      files ? locale.toString(files->free) : QString(),
                      files ? daytext::percent(files->freePercent(), locale) : QString()});
    }
    return table.text();
}

QByteArray DayReport::csv() const
{
    return fleetcsv::day(m_rows);
}
