#include "overviewrow.h"

#include "tools.h"

#include <QStringBuilder>
#include <limits>
#include <tuple>

std::optional<double> OverviewRow::trendMbPerDay() const
{
    const Forecast::Outcome outcome = forecast.outcome();
    if (outcome == Forecast::Outcome::NoDecline || outcome == Forecast::Outcome::FullOn)
        return forecast.slopePerDay();
    return std::nullopt;
}

std::optional<int> OverviewRow::daysLeft() const
{
    switch (forecast.outcome()) {
    case Forecast::Outcome::FullOn:
        return forecast.daysLeft();
    case Forecast::Outcome::AlreadyFull:
        return 0;
    case Forecast::Outcome::NoDecline:
    case Forecast::Outcome::TooFewRecordings:
        break;
    }
    return std::nullopt;
}

QString OverviewRow::fullOnText() const
{
    if (forecast.outcome() == Forecast::Outcome::FullOn)
        return tools::shortDateText(forecast.fullDay());
    return forecast.text(QLocale::c());
}

QString OverviewRow::trendText(const QLocale &locale) const
{
    const std::optional<double> trend = trendMbPerDay();
    if (!trend)
        return {};
    const QString number = locale.toString(*trend, 'f', 1);
    return (*trend > 0.0 ? locale.positiveSign() % number : number) % QStringLiteral(" MB/Tag");
}

bool OverviewRow::moreUrgent(const OverviewRow &a, const OverviewRow &b)
{
    const auto key = [](const OverviewRow &row) {
        return std::make_tuple(int(row.status), row.daysLeft().value_or(std::numeric_limits<int>::max()),
                               row.latest.prozent.value_or(std::numeric_limits<double>::infinity()));
    };
    const auto keyA = key(a);
    const auto keyB = key(b);
    if (keyA != keyB)
        return keyA < keyB;
    const int byServer = a.latest.server.compare(b.latest.server, Qt::CaseInsensitive);
    if (byServer != 0)
        return byServer < 0;
    return a.latest.laufwerk < b.latest.laufwerk;
}
