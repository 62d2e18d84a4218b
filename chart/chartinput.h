#pragma once

#include "driveday.h"
#include "forecast.h"

#include <QDate>
#include <QList>
#include <optional>

// A free-space threshold as a chart draws it: a share of the capacity, and where given an amount as well
// (a drive is at the level when it is below both, so both are drawn).
struct ChartLimit
{
    double percent = 0.0;
    std::optional<qint64> megabytes;
    bool critical = false;

    friend bool operator==(const ChartLimit &a, const ChartLimit &b)
    {
        return a.percent == b.percent && a.megabytes == b.megabytes && a.critical == b.critical;
    }
};

// What a chart of one drive shows: its days, its forecast, its thresholds and the span of days.
struct ChartInput
{
    DriveDays days;                     // ascending, one a day
    std::optional<Forecast> forecast;   // as of its picked day: the reference day, or the last recorded one
    QDate referenceDay;
    QDate from;                         // the first day shown; invalid: the first recorded day
    QDate to;                           // the last day shown; invalid: the reference day, or past the forecast
    QList<ChartLimit> limits;
    bool withCapacity = false;          // "mit Kapazität": the value axis from 0 to the capacity
    bool fromZero = false;              // the value axis from 0, not from near the lowest value
    bool legend = true;                 // false: no legend row (the mail's caption names the lines)
};
