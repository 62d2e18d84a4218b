/*
 * Shows the drive rows as an aligned text table or as CSV. The constructor can drop the Ok drives,
 * and both outputs then show the same rows in the same order. Each row's columns come from the
 * latest day and the forecast.
 */
#include "overviewreport.h"

#include "daytext.h"
#include "fleetcsv.h"
#include "texttable.h"

#include <algorithm>

namespace {

QString shownDate(const std::optional<QDate> &day)
{
    // A missing date shows as an empty cell.
    return day ? daytext::date(*day) : QString();
}

} // namespace

OverviewReport::OverviewReport(std::vector<OverviewRow> rows, bool onlyProblems)
    : m_rows(std::move(rows))
{
    if (onlyProblems) {
        // Erase-remove keeps the rest in their order; for example 10 rows with 7 Ok leave 3.
        m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                    [](const OverviewRow &row) { return row.status == Thresholds::Status::Ok; }),
                     m_rows.end());
    }
}

QString OverviewReport::text(const QLocale &locale) const
{
    using Align = TextTable::Align;
    TextTable table({{QStringLiteral("Server"), Align::Left}, {QStringLiteral("Laufwerk"), Align::Left},
                     {QStringLiteral("Datum"), Align::Left}, {QStringLiteral("Kapazität"), Align::Right},
                     {QStringLiteral("Frei"), Align::Right}, {QStringLiteral("Prozent"), Align::Right},
                     {QStringLiteral("Trend"), Align::Right}, {QStringLiteral("voll am"), Align::Left},
                     {QStringLiteral("Tage"), Align::Right}, {QStringLiteral("Status"), Align::Left},
                     {QStringLiteral("frühestens"), Align::Left}, {QStringLiteral("spätestens"), Align::Left}});
    for (const OverviewRow &row : m_rows) {
        const DayRow &latest = row.latest;
        // A drive forecast to be full but with no late bound shows "offen" as its latest day
        // instead of a blank.
        const bool open = row.forecast.outcome() == Forecast::Outcome::FullOn && !row.lateDaysLeft();
        table.addRow({latest.server, latest.letter, daytext::date(latest.day),
                      daytext::megabytes(latest.capacityMb, locale), daytext::megabytes(latest.freeMb, locale),
                      daytext::percent(latest.freePercent, locale), row.trendText(locale), row.fullOnText(),
                      daytext::days(row.daysLeft(), locale), row.statusText(),
                      shownDate(row.earlyDay()),
                      open ? QStringLiteral("offen") : shownDate(row.lateDay())});
    }
    // The table's text, with headers and columns aligned as the Align values set.
    return table.text();
}

QByteArray OverviewReport::csv() const
{
    // The same rows, written by fleetcsv::overview.
    return fleetcsv::overview(m_rows);
}
