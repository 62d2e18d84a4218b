#include "drivefacts.h"

#include "tools.h"

#include <QStringBuilder>

std::optional<double> DriveFacts::trendMbPerDay() const
{
    const Forecast::Outcome outcome = forecast.outcome();
    if (outcome == Forecast::Outcome::NoDecline || outcome == Forecast::Outcome::FullOn)
        return forecast.slopePerDay();
    return std::nullopt;
}

std::optional<int> DriveFacts::daysLeft() const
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

QString DriveFacts::fullOnText() const
{
    if (forecast.outcome() == Forecast::Outcome::FullOn)
        return tools::shortDateText(forecast.fullDay());
    return forecast.text(QLocale::c());
}

QString DriveFacts::trendText(const QLocale &locale) const
{
    const std::optional<double> trend = trendMbPerDay();
    if (!trend)
        return {};
    const QString number = locale.toString(*trend, 'f', 1);
    return (*trend > 0.0 ? locale.positiveSign() % number : number) % QStringLiteral(" MB/Tag");
}
