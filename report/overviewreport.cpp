#include "overviewreport.h"

#include "csvwriter.h"
#include "daytext.h"
#include "texttable.h"

namespace {

// An optional value or a Megabytes.
template<typename Optional>
QString plainNumber(const Optional &value)
{
    return value ? QString::number(*value) : QString();
}

QString decimal(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

} // namespace

OverviewReport::OverviewReport(const std::vector<OverviewRow> &rows, bool onlyProblems)
{
    for (const OverviewRow &row : rows) {
        if (!onlyProblems || row.status != Thresholds::Status::Ok)
            m_rows.push_back(row);
    }
}

QString OverviewReport::text(const QLocale &locale) const
{
    using Align = TextTable::Align;
    TextTable table({{QStringLiteral("Server"), Align::Left}, {QStringLiteral("Laufwerk"), Align::Left},
                     {QStringLiteral("Datum"), Align::Left}, {QStringLiteral("Kapazität"), Align::Right},
                     {QStringLiteral("Frei"), Align::Right}, {QStringLiteral("Prozent"), Align::Right},
                     {QStringLiteral("Trend"), Align::Right}, {QStringLiteral("voll am"), Align::Left},
                     {QStringLiteral("Tage"), Align::Right}, {QStringLiteral("Status"), Align::Left}});
    for (const OverviewRow &row : m_rows) {
        const DayRow &latest = row.latest;
        table.addRow({latest.server, latest.laufwerk, daytext::date(latest.datum),
                      daytext::megabytes(latest.kapazitaet, locale), daytext::megabytes(latest.frei, locale),
                      daytext::percent(latest.prozent, locale), row.trendText(locale), row.fullOnText(),
                      daytext::days(row.daysLeft(), locale), Thresholds::statusText(row.status)});
    }
    return table.text();
}

QByteArray OverviewReport::csv() const
{
    CsvWriter csv({QStringLiteral("Server"), QStringLiteral("Laufwerk"), QStringLiteral("Datum"),
                   QStringLiteral("Kapazitaet"), QStringLiteral("Frei"), QStringLiteral("Prozent"),
                   QStringLiteral("TrendMBProTag"), QStringLiteral("VollAm"), QStringLiteral("Tage"),
                   QStringLiteral("Status")});
    for (const OverviewRow &row : m_rows) {
        const DayRow &latest = row.latest;
        const bool fullOn = row.forecast.outcome() == Forecast::Outcome::FullOn;
        csv.addRow({latest.server, latest.laufwerk, latest.datum.toString(Qt::ISODate), plainNumber(latest.kapazitaet),
                    plainNumber(latest.frei), decimal(latest.prozent, 2), decimal(row.trendMbPerDay(), 1),
                    fullOn ? row.forecast.fullDay().toString(Qt::ISODate) : QString(), plainNumber(row.daysLeft()),
                    Thresholds::statusText(row.status)});
    }
    return csv.bytes();
}
