/*
 * Builds made-up DriveDays for the chart tests, one entry per day ending on last and dated oldest
 * first. Each entry has a fixed capacity and a computed free value rounded to whole MB.
 */
#include "chartdays.h"

#include <cmath>

namespace chartdays {

DriveDays falling(const QDate &last, int count, qint64 capacity, double start, double perDay, double noise)
{
    static const double pattern[] = {0.0, 1.0, -1.0, 0.5, -0.5, 0.8, -0.8};
    DriveDays days;
    for (int i = 0; i < count; ++i) {
        // With start 60000, perDay -100, i = 3 and noise 0, the free value is 59700.
        const double free = start + perDay * i + noise * pattern[i % 7];
        // The first date is last minus count-1 days, and free space below zero is clamped to 0.
        days.append({last.addDays(i - count + 1), capacity, qint64(std::llround(std::max(0.0, free)))});
    }
    return days;
}

DriveDays rotating(const QDate &last, int count, qint64 capacity, double start, double perDay, int period)
{
    DriveDays days;
    for (int i = 0; i < count; ++i)
        days.append({last.addDays(i - count + 1), capacity, qint64(std::llround(start + perDay * (i % period)))});
    return days;
}

} // namespace chartdays
