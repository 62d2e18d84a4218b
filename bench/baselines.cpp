/*
 * Estimates, in several ways, how many days are left until a drive's free space runs out. pointsOf
 * turns the recordings in a window before the picked day into Points whose day is an offset from
 * that day. Each forecast then finds a daily slope of free space and a starting free amount, by a
 * least-squares line, a pair of endpoints, an exponential average or medians of pairwise slopes.
 * daysTo turns that pair into the day count.
 */
#include "baselines.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace baselines {

namespace {

// day is the offset from the picked day: 0 on it and negative before it.
struct Point
{
    double day;
    double capacity;
    double free;
};

// Keeps the recordings in the window (picked − days, picked] that have both capacity and free
// space, in the series' order; days 7 keeps offsets −6 to 0.
std::vector<Point> pointsOf(const DriveDays &series, const QDate &picked, int days)
{
    std::vector<Point> points;
    for (const DriveDay &day : series) {
        if (day.day > picked.addDays(-days) && day.day <= picked && day.capacityMb && day.freeMb)
            points.push_back({double(picked.daysTo(day.day)), double(*day.capacityMb), double(*day.freeMb)});
    }
    return points;
}

std::optional<int> daysTo(double freeToday, double slope)
{
    // A drive already at or below zero free space is full today.
    if (freeToday <= 0.0)
        return 0;
    // A flat or rising slope, or a fall slower than 36525 days, gives no day.
    if (slope >= 0.0 || freeToday / -slope > 36525.0)
        return std::nullopt;
    // Rounded up, e.g. 1000 free at −30 a day is 33.3, so 34 days.
    return int(std::ceil(freeToday / -slope));
}

// Partial ordering, as the earlier forecast did.
double median(std::vector<double> values)
{
    // For an even count nth_element leaves the upper middle value here with all smaller ones
    // before it, so the largest of those is the lower middle: {1,2,3,4} gives (2 + 3) / 2 = 2.5.
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0;
}

// The least-squares line of value over the points' days: its value on the picked day and its slope.
template<typename Value>
std::optional<std::pair<double, double>> leastSquaresLine(const std::vector<Point> &points, Value value)
{
    // Fewer than two points give no line.
    if (points.size() < 2)
        return std::nullopt;
    double meanDay = 0.0;
    double meanValue = 0.0;
    for (const Point &point : points) {
        meanDay += point.day / double(points.size());
        meanValue += value(point) / double(points.size());
    }
    double covariance = 0.0;
    double variance = 0.0;
    for (const Point &point : points) {
        covariance += (point.day - meanDay) * (value(point) - meanValue);
        variance += (point.day - meanDay) * (point.day - meanDay);
    }
    // Example: (−1, 100) and (0, 90) give a covariance of −5 and a variance of 0.5, so a slope of
    // −10 and a value of 90 on day 0.
    const double slope = covariance / variance;
    return std::make_pair(meanValue - slope * meanDay, slope);
}

} // namespace

std::optional<int> leastSquares(const DriveDays &series, const QDate &picked, int days)
{
    const auto line = leastSquaresLine(pointsOf(series, picked, days), [](const Point &point) { return point.free; });
    return line ? daysTo(line->first, line->second) : std::nullopt;
}

std::optional<int> usedShareTimeLeft(const DriveDays &series, const QDate &picked)
{
    // Fits the used share in percent, not the free space.
    const auto line = leastSquaresLine(pointsOf(series, picked, 7),
                                       [](const Point &point) { return 100.0 * (1.0 - point.free / point.capacity); });
    // The share left is 100 minus the fit, and the rising used slope is negated into a falling
    // one: 90 % used rising 2 a day gives daysTo(10, −2), 5 days.
    return line ? daysTo(100.0 - line->first, -line->second) : std::nullopt;
}

std::optional<int> weekAverageChange(const DriveDays &series, const QDate &picked)
{
    // Offsets −7 to 0, so the first and last recordings can lie a week apart.
    const std::vector<Point> points = pointsOf(series, picked, 8);
    if (points.size() < 2)
        return std::nullopt;
    const Point &first = points.front();
    const Point &last = points.back();
    return daysTo(last.free, (last.free - first.free) / (last.day - first.day));
}

std::optional<int> exponentialChanges(const DriveDays &series, const QDate &picked)
{
    const std::vector<Point> points = pointsOf(series, picked, 90);
    if (points.size() < 2)
        return std::nullopt;
    double average = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double change = (points[i].free - points[i - 1].free) / (points[i].day - points[i - 1].day);
        // The first change seeds the average, and each later one halves the weight of everything
        // before it.
        average = i == 1 ? change : 0.5 * change + 0.5 * average;
    }
    // Counts from the last recording's free space, which may precede the picked day.
    return daysTo(points.back().free, average);
}

std::optional<int> earlierForecast(const DriveDays &series, const QDate &picked)
{
    std::vector<Point> points = pointsOf(series, picked, 30);
    if (points.empty())
        return std::nullopt;
    if (points.back().free == 0.0)
        return 0;
    size_t start = 0;
    // The window restarts after the latest point whose capacity differs from the one before or
    // whose free space rose by more than a twentieth of the capacity, e.g. a rise of 60 on a
    // capacity of 1000.
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].capacity != points[i - 1].capacity
            || 20.0 * (points[i].free - points[i - 1].free) > points[i].capacity)
            start = i;
    }
    points.erase(points.begin(), points.begin() + std::ptrdiff_t(start));
    if (points.size() < 7)
        return std::nullopt;
    std::vector<double> slopes;
    // Every pair of points gives a slope: 30 points give 435.
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j)
            slopes.push_back((points[j].free - points[i].free) / (points[j].day - points[i].day));
    }
    const double slope = median(slopes);
    std::vector<double> intercepts;
    for (const Point &point : points)
        intercepts.push_back(point.free - slope * point.day);
    // The median intercept is the free space on day 0, the picked day.
    return daysTo(median(intercepts), slope);
}

} // namespace baselines
