/*
 * Fits a Theil–Sen line to a drive's free space and derives the day it reaches zero. compute keeps
 * the measured days of the window ending on the picked day, then only the run since the last
 * capacity change or cleanup, and needs minimumDays of them. The slope is the median of all
 * pairwise slopes and the intercept, on the run's first day, the median of the points' intercepts;
 * the other methods read that line.
 */
#include "forecast.h"

#include "tools.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Point
{
    QDate day;
    qint64 capacity;
    qint64 free;
};

bool isMeasured(const DriveDay &day)
{
    return day.capacityMb && day.freeMb && *day.capacityMb > 0 && *day.freeMb >= 0;
}

std::vector<Point> recentPoints(const DriveDays &series, const QDate &pickedDay)
{
    // The window holds windowDays days counting pickedDay: with 30, from 29 days before.
    const QDate from = pickedDay.addDays(-(Forecast::windowDays - 1));
    std::vector<Point> points;
    for (const DriveDay &day : series) {
        if (day.day >= from && day.day <= pickedDay && isMeasured(day))
            points.push_back({day.day, *day.capacityMb, *day.freeMb});
    }
    return points;
}

// A new capacity, or free space rising by more than 5 % of the capacity (a cleanup).
bool startsNewSeries(const Point &before, const Point &after)
{
    // E.g. capacity 1000, free 400 then 460: 20 × 60 = 1200 > 1000 starts a new series; 440 gives
    // 800 and does not.
    return after.capacity != before.capacity || 20 * (after.free - before.free) > after.capacity;
}

std::vector<Point> currentSeries(std::vector<Point> points)
{
    auto start = points.begin();
    // The last start found wins, leaving only the newest series; recent is non-empty here, as
    // begin() + 1 requires.
    for (auto it = points.begin() + 1; it < points.end(); ++it) {
        if (startsNewSeries(*(it - 1), *it))
            start = it;
    }
    points.erase(points.begin(), start);
    return points;
}

// Partial ordering is enough: a forecast of every drive of a fleet takes a median of hundreds of slopes each.
double median(std::vector<double> values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    // For an even count, nth_element has put the lower middle value among those before middle, as
    // their largest; e.g. {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0;
}

} // namespace

Forecast::Forecast(Outcome outcome, const QDate &pickedDay)
    : m_outcome(outcome), m_pickedDay(pickedDay)
{
}

Forecast Forecast::compute(const DriveDays &series, const QDate &pickedDay)
{
    const std::vector<Point> recent = recentPoints(series, pickedDay);
    if (recent.empty())
        return Forecast(Outcome::TooFewRecordings, pickedDay);
    // Tested before the series is cut and counted, so a full disk shows even with few days.
    if (recent.back().free == 0)
        return Forecast(Outcome::AlreadyFull, pickedDay);
    const std::vector<Point> points = currentSeries(recent);
    if (points.size() < size_t(minimumDays))
        return Forecast(Outcome::TooFewRecordings, pickedDay);

    // Theil–Sen: the median of the slopes between all pairs of days, then the median intercept.
    const QDate firstDay = points.front().day;
    std::vector<double> slopes;
    slopes.reserve(points.size() * (points.size() - 1) / 2);
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            slopes.push_back(double(points[j].free - points[i].free)
                             / double(points[i].day.daysTo(points[j].day)));
        }
    }
    const double slope = median(std::move(slopes));
    std::vector<double> intercepts;
    for (const Point &point : points)
        intercepts.push_back(double(point.free) - slope * double(firstDay.daysTo(point.day)));

    Forecast forecast(Outcome::NoDecline, pickedDay);
    forecast.m_firstDay = firstDay;
    forecast.m_slope = slope;
    forecast.m_intercept = median(std::move(intercepts));
    // The slope is tested first, so daysToZeroFrom never divides by a zero slope here; a line
    // reaching zero beyond horizonDays stays NoDecline.
    if (slope < 0.0 && forecast.daysToZeroFrom(pickedDay) <= double(horizonDays))
        forecast.m_outcome = Outcome::FullOn;
    return forecast;
}

double Forecast::freeAt(const QDate &day) const
{
    return m_intercept + m_slope * double(m_firstDay.daysTo(day));
}

double Forecast::daysToZeroFrom(const QDate &day) const
{
    // E.g. the line at 300 MB with slope -40 MB a day gives 7.5 days.
    return -freeAt(day) / m_slope;
}

QDate Forecast::fullDay() const
{
    if (m_outcome != Outcome::FullOn)
        return {};
    // Rounded up: 7.5 becomes 8 days after the picked day; a line already at or below zero there
    // gives the picked day.
    const double days = std::ceil(daysToZeroFrom(m_pickedDay));
    return days > 0.0 ? m_pickedDay.addDays(qint64(days)) : m_pickedDay;
}

int Forecast::daysLeft() const
{
    return m_outcome == Outcome::FullOn ? int(m_pickedDay.daysTo(fullDay())) : 0;
}

QString Forecast::text(const QLocale &locale) const
{
    switch (m_outcome) {
    case Outcome::TooFewRecordings:
        return QStringLiteral("zu wenige Messungen");
    case Outcome::NoDecline:
        return QStringLiteral("kein Rückgang");
    case Outcome::AlreadyFull:
        return QStringLiteral("bereits voll");
    case Outcome::FullOn:
        break;
    }
    const int days = daysLeft();
    const QString when = days == 0 ? QStringLiteral("heute")
        : days == 1                ? QStringLiteral("in 1 Tag")
                                   : QStringLiteral("in %1 Tagen").arg(locale.toString(days));
    return QStringLiteral("voraussichtlich voll am %1 (%2)").arg(tools::shortDateText(fullDay()), when);
}
