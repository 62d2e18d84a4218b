#pragma once

#include "driveday.h"

#include <QDate>
#include <optional>
#include <vector>

// Generated drive histories whose future is known: each follows a pattern (filling, cleanups, a change of
// pace or capacity) with measuring noise, and its truth is the first day on which the pattern, continued
// without noise, leaves no free space.
namespace forecastcorpus {

enum class Family {
    Steady, Noisy, WeeklyRotation, MonthlyPurge, GrowthSpurt, Enlarged, Flat, Shrinking, Spike,
    Accelerating, Stairs, EnlargedFilling, HeavyNoise
};
constexpr int familyCount = 13;
// The families added with the forecast that follows a change of pace: their parameters are their own, drawn
// apart from the others', so that they test the method on series it was not tuned on.
constexpr Family firstNewFamily = Family::Accelerating;
const char *familyName(Family family);

// Truths further off than this count as never; the corpus looks this far ahead.
constexpr int horizonDays = 3650;
// The scores count a truth or a forecast further off than this as this far: nobody acts on such a day.
constexpr int scoredDays = 730;
constexpr int historyDays = 120;

struct Series
{
    Family family;
    DriveDays days;             // historyDays up to picked, a few days left out
    QDate picked;
    std::optional<int> truth;   // days from picked to the first day without free space; nothing for never
};

// perFamily series of every family, the same for the same seed.
std::vector<Series> generate(int perFamily, unsigned seed);

} // namespace forecastcorpus
