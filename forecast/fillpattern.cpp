/*
 * Works out a fill pattern's free space on any day counted from the picked day, its long-run
 * change, and the first moment that space reaches zero within a horizon. One set of Values serves
 * three shapes: a straight line; a parabola where bend is nonzero, solved in closed form; and a
 * line with a cleanup every period days from nextCleanup on, whose lows fall on each cycle's last
 * day. daysToFull rounds emptyMoment up to whole days. smoothDaysToFull avoids that rounding so
 * that shiftedBy can differentiate it numerically.
 */
#include "fillpattern.h"

#include <array>
#include <cmath>
#include <limits>

double FillPattern::curveAt(double day) const
{
    const double x = day - anchor;
    return x * x - curveTilt * x - curveOffset;
}

double FillPattern::levelOnPickedDay(const Values &at) const
{
    // Free space on day 0 without any cleanup added.
    return at.level - at.rate * anchor + 0.5 * at.bend * curveAt(0.0);
}

double FillPattern::netRate(const Values &at) const
{
    if (period > 0.0)
        return at.rate + at.cleanup / period;
    // On a curve, the slope of x² - tilt·x - offset at day 0 (x = -anchor) is -2·anchor - tilt.
    return at.rate + 0.5 * at.bend * (-2.0 * anchor - curveTilt);
}

double FillPattern::freeAt(const Values &at, double day) const
{
    double free = at.level + at.rate * (day - anchor) + 0.5 * at.bend * curveAt(day);
    // Counts the cleanups reached by day: with nextCleanup 3 and period 7, day 10 gives 1 +
    // floor(7/7) = 2.
    if (period > 0.0 && day >= nextCleanup)
        free += at.cleanup * (1.0 + std::floor((day - nextCleanup) / period));
    return free;
}

double FillPattern::lastDayOfCycle(double count) const
{
    // With nextCleanup 3.2 and period 7, count 0 gives ceil(3.2) - 1 = 3.
    return std::ceil(nextCleanup + count * period) - 1.0;
}

double FillPattern::cycleLow(const Values &at, double count) const
{
    return levelOnPickedDay(at) + at.rate * lastDayOfCycle(count) + count * at.cleanup;
}

std::optional<int> FillPattern::daysToFull(const Values &at, int horizon) const
{
    const std::optional<double> moment = emptyMoment(at, horizon);
    if (!moment)
        return std::nullopt;
    // A moment of 2.3 gives day 3; a moment of 0 stays on the picked day.
    return int(std::ceil(*moment));
}

std::optional<double> FillPattern::curveEmptyMoment(const Values &at) const
{
    // today + slope·d + bend/2·d² = 0 at its first root after the picked day.
    const double today = levelOnPickedDay(at);
    const double slope = netRate(at);
    const double discriminant = slope * slope - 2.0 * at.bend * today;
    // For bend < 0 this root is the positive one; for bend > 0 with a falling slope it is the
    // earlier of two positive roots.
    if (discriminant < 0.0 || (at.bend > 0.0 && slope >= 0.0))
        return std::nullopt;
    return (-slope - std::sqrt(discriminant)) / at.bend;
}

std::optional<double> FillPattern::emptyMoment(const Values &at, int horizon) const
{
    const double today = levelOnPickedDay(at);
    if (today <= 0.0)
        return 0.0;
    if (at.bend != 0.0) {
        const std::optional<double> moment = curveEmptyMoment(at);
        return moment && *moment <= horizon ? moment : std::nullopt;
    }
    if (at.rate >= 0.0)
        return std::nullopt;
    double days = today / -at.rate;
    // Only where the line reaches zero on or after the first cleanup do the cycles matter.
    if (period > 0.0 && std::ceil(days) >= nextCleanup) {
        // The lowest point of a cycle is its last day before a cleanup; each cycle ends net lower or higher.
        const double perCycle = at.cleanup + at.rate * period;
        if (perCycle >= 0.0)
            return std::nullopt;
        double cleanups = std::max(1.0, std::ceil(cycleLow(at, 0.0) / -perCycle));
        if (cleanups * period > horizon)
            return std::nullopt;
        // Whole days shift the lows a little from the straight line: settle on the first low at or below zero.
        while (cleanups > 1.0 && cycleLow(at, cleanups - 1.0) <= 0.0)
            --cleanups;
        while (cycleLow(at, cleanups) > 0.0)
            ++cleanups;
        const double cycleStart = lastDayOfCycle(cleanups - 1.0) + 1.0;
        // With today 100, rate -10, cleanup 50, period 7 and nextCleanup 3: perCycle -20,
        // cycleLow(0) 80, 4 cleanups, cycleLow(4) 0, cycleStart 24, days max(300/10, 24) = 30.
        days = std::max((today + cleanups * at.cleanup) / -at.rate - stepLead, cycleStart);
    }
    if (days > horizon)
        return std::nullopt;
    return days;
}

double FillPattern::smoothDaysToFull(const Values &at) const
{
    if (at.bend != 0.0)
        return curveEmptyMoment(at).value_or(std::numeric_limits<double>::infinity());
    const double today = levelOnPickedDay(at);
    const double inCycle = today / -at.rate;
    // Nothing is rounded to whole days here, so finite differences of the result stay smooth.
    if (period <= 0.0 || inCycle < nextCleanup)
        return inCycle;
    const double firstLow = today + at.rate * (nextCleanup - 1);
    return nextCleanup - 1 + period * firstLow / -(at.cleanup + at.rate * period);
}

FillPattern::Values FillPattern::shiftedBy(double z) const
{
    // The delta method: the gradient of the smooth day by central differences, the standard error of the
    // day from it, and the point of the values' confidence ellipse that moves the day by z of those.
    const auto component = [](Values &v, int i) -> double & {
        return i == 0 ? v.level : i == 1 ? v.rate : i == 2 ? v.cleanup : v.bend;
    };
    Values errs = errors;
    std::array<double, 4> weighted{};
    double variance = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double error = component(errs, i);
        // A value without an error contributes nothing and is never shifted.
        if (error <= 0.0)
            continue;
        Values up = values;
        Values down = values;
        const double step = 1e-3 * error;
        component(up, i) += step;
        component(down, i) -= step;
        const double gradient = (smoothDaysToFull(up) - smoothDaysToFull(down)) / (2.0 * step);
        weighted[size_t(i)] = gradient * error * error;
        variance += gradient * gradient * error * error;
    }
    Values shifted = values;
    if (!(variance > 0.0) || !std::isfinite(variance))
        return shifted;
    const double spread = std::sqrt(variance);
    for (int i = 0; i < 4; ++i)
        component(shifted, i) += z * weighted[size_t(i)] / spread;
    return shifted;
}
