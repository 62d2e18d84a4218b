/*
 * Turns a drive's forecast outcome into day counts and dates. A falling drive takes the forecast's
 * own numbers, a full one gets 0, and any other outcome gives nothing. Dates count from the
 * forecast's picked day.
 */
#include "drivefacts.h"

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

std::optional<int> DriveFacts::earlyDaysLeft() const
{
    return forecast.outcome() == Forecast::Outcome::FullOn ? forecast.earlyDaysLeft() : daysLeft();
}

std::optional<int> DriveFacts::lateDaysLeft() const
{
    return forecast.outcome() == Forecast::Outcome::FullOn ? forecast.lateDaysLeft() : daysLeft();
}

namespace {

std::optional<QDate> dayAfter(const QDate &referenceDay, const std::optional<int> &days)
{
    // A count of 3 gives the day three days after the picked day; no count gives no date.
    return days ? std::optional<QDate>(referenceDay.addDays(*days)) : std::nullopt;
}

} // namespace

std::optional<QDate> DriveFacts::earlyDay() const
{
    return dayAfter(forecast.pickedDay(), earlyDaysLeft());
}

std::optional<QDate> DriveFacts::lateDay() const
{
    return dayAfter(forecast.pickedDay(), lateDaysLeft());
}
