#include "forecastcorpus.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace forecastcorpus {

namespace {

const QDate pickedDay(2026, 12, 1);

// Free space as a function of the day (0: the picked day, negative: the past), without noise.
struct Pattern
{
    double capacity = 100000.0;
    double freeToday = 50000.0;
    double rate = 0.0;              // change per day from changeDay on
    double earlierRate = 0.0;       // change per day before changeDay
    int changeDay = -10000;
    double cleanup = 0.0;           // freed every period days, the last time sinceCleanup days ago
    int period = 0;
    int sinceCleanup = 0;
    double earlierCapacity = 0.0;   // before enlargedDay, when set
    int enlargedDay = -10000;
    double growth = 0.0;            // used space growing by growth MB a day on day 0, by e times that
    double growthDays = 0.0;        // every growthDays days (0: no such growth)
    double step = 0.0;              // a backup of step MB on day 0's week, growing by stepGrowth MB a day,
    double stepGrowth = 0.0;        // every 7 days from stepDay on; after every keptSteps-th one the
    int stepDay = 0;                // older ones are deleted
    int keptSteps = 0;
    int purgeStep = 0;

    // The backups kept on a day: since the last purge, which deletes the older ones on the day it writes
    // the new one.
    double backups(int day) const
    {
        if (!keptSteps)
            return 0.0;
        const int last = int(std::floor((day - stepDay) / 7.0));
        const int sincePurge = ((last - purgeStep) % keptSteps + keptSteps) % keptSteps;
        double sum = 0.0;
        for (int j = last - sincePurge; j <= last; ++j)
            sum += step + stepGrowth * (stepDay + 7 * j);
        return sum;
    }

    // Cleanups on days after 0 up to day (positive), or after day up to 0 (negative day, counted negative).
    double cleanups(int day) const
    {
        if (!period)
            return 0.0;
        if (day > 0) {
            const int first = period - sinceCleanup;
            return day >= first ? 1.0 + (day - first) / period : 0.0;
        }
        const int last = -sinceCleanup;
        return last > day ? -(1.0 + (last - day - 1) / period) : 0.0;
    }

    double capacityOn(int day) const { return day < enlargedDay ? earlierCapacity : capacity; }

    double freeOn(int day) const
    {
        double free = freeToday + cleanup * cleanups(day);
        free += day >= changeDay ? rate * day : rate * changeDay + earlierRate * (day - changeDay);
        if (day < enlargedDay)
            free -= capacity - earlierCapacity;
        if (growthDays > 0.0)
            free -= growth * growthDays * std::expm1(day / growthDays);
        return free - backups(day);
    }

    std::optional<int> truth() const
    {
        for (int day = 1; day <= horizonDays; ++day) {
            if (freeOn(day) <= 0.0)
                return day;
        }
        return std::nullopt;
    }

    bool fitsHistory() const
    {
        for (int day = 1 - historyDays; day <= 0; ++day) {
            const double free = freeOn(day);
            if (free < 0.02 * capacityOn(day) || free > 0.98 * capacityOn(day))
                return false;
        }
        return true;
    }
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    Series make(Family family)
    {
        for (;;) {
            Pattern pattern = drawPattern(family);
            if (!pattern.fitsHistory())
                continue;
            return record(family, pattern, noiseShare(family));
        }
    }

private:
    double noiseShare(Family family)
    {
        switch (family) {
        case Family::Noisy:
            return uniform(0.004, 0.01);
        case Family::HeavyNoise:
            return uniform(0.015, 0.025);
        default:
            return uniform(0.0005, 0.002);
        }
    }

    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    double capacity()
    {
        static const double sizes[] = {50000.0, 100000.0, 500000.0, 2000000.0};
        return sizes[whole(0, 3)];
    }

    // A steady fill that reaches zero after about days days and fits the history.
    void fill(Pattern &pattern, double days)
    {
        pattern.rate = -uniform(0.3, 1.0) * 0.95 * pattern.capacity / (days + historyDays);
        pattern.earlierRate = pattern.rate;
        pattern.freeToday = -pattern.rate * days;
    }

    void cleanups(Pattern &pattern, double fillShare, int period)
    {
        const double filling = pattern.capacity * fillShare;
        const double net = filling * uniform(-0.6, 0.1);
        pattern.rate = pattern.earlierRate = -filling;
        pattern.period = period;
        pattern.cleanup = (filling + net) * period;
        pattern.sinceCleanup = whole(0, period - 1);
        pattern.freeToday = pattern.capacity * uniform(0.05, 0.6);
    }

    // Enlarged daysAgo days ago, when a share of the old capacity was left, by at least a fifth.
    void enlarge(Pattern &pattern, int daysAgo)
    {
        fill(pattern, uniform(5.0, 200.0));
        pattern.enlargedDay = -daysAgo;
        const double leftShare = uniform(0.05, 0.2);
        const double added = (pattern.freeOn(pattern.enlargedDay) - leftShare * pattern.capacity) / (1.0 - leftShare);
        pattern.earlierCapacity = std::round(pattern.capacity - std::max(added, 0.0));
        if (added < 0.2 * pattern.capacity)
            pattern.earlierCapacity = 0.0; // too small a step: drawn again
    }

    // A database or mail store whose daily growth doubles every 45 to 180 days, full in 5 to 150 days.
    void accelerate(Pattern &pattern)
    {
        pattern.growthDays = uniform(45.0, 180.0) / std::log(2.0);
        const double days = uniform(5.0, 150.0);
        const double ahead = pattern.growthDays * std::expm1(days / pattern.growthDays);
        const double behind = -pattern.growthDays * std::expm1(-historyDays / pattern.growthDays);
        pattern.growth = uniform(0.3, 1.0) * 0.95 * pattern.capacity / (ahead + behind);
        pattern.freeToday = pattern.growth * ahead;
    }

    // A weekly full backup of 2-7 % of the capacity growing by 0.5-3 % a week, the older ones deleted
    // after every third to fifth; the rest of the disk fills slowly.
    void stairs(Pattern &pattern)
    {
        pattern.step = pattern.capacity * uniform(0.02, 0.07);
        pattern.stepGrowth = pattern.step * uniform(0.005, 0.03) / 7.0;
        pattern.stepDay = -whole(0, 6);
        pattern.keptSteps = whole(3, 5);
        pattern.purgeStep = whole(0, pattern.keptSteps - 1);
        pattern.rate = pattern.earlierRate = -pattern.capacity * uniform(0.0, 0.001);
        pattern.freeToday = pattern.step * pattern.keptSteps + pattern.capacity * uniform(0.0, 0.4);
    }

    Pattern drawPattern(Family family)
    {
        Pattern pattern;
        pattern.capacity = capacity();
        switch (family) {
        case Family::Steady:
        case Family::Noisy:
        case Family::Spike:
            fill(pattern, uniform(5.0, 200.0));
            break;
        case Family::WeeklyRotation:
            cleanups(pattern, uniform(0.01, 0.02), 7);
            break;
        case Family::MonthlyPurge:
            cleanups(pattern, uniform(0.005, 0.015), whole(28, 31));
            break;
        case Family::GrowthSpurt:
            fill(pattern, uniform(5.0, 120.0));
            pattern.earlierRate = pattern.rate * uniform(0.0, 0.3);
            pattern.changeDay = -whole(14, 45);
            break;
        case Family::Enlarged:
            enlarge(pattern, whole(10, 60));
            break;
        case Family::EnlargedFilling:
            enlarge(pattern, whole(1, 8));
            break;
        case Family::Accelerating:
            accelerate(pattern);
            break;
        case Family::Stairs:
            stairs(pattern);
            break;
        case Family::HeavyNoise:
            fill(pattern, uniform(30.0, 300.0));
            break;
        case Family::Flat:
            pattern.freeToday = pattern.capacity * uniform(0.1, 0.9);
            break;
        case Family::Shrinking:
            pattern.rate = pattern.earlierRate = pattern.capacity * uniform(0.0005, 0.003);
            pattern.freeToday = pattern.capacity * uniform(0.4, 0.95);
            break;
        }
        return pattern;
    }

    Series record(Family family, const Pattern &pattern, double noiseShare)
    {
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<int> spikes;
        if (family == Family::Spike) {
            for (int i = whole(1, 3); i > 0; --i)
                spikes.push_back(-whole(2, 85));
        }
        Series series{family, {}, pickedDay, pattern.truth()};
        for (int day = 1 - historyDays; day <= 0; ++day) {
            // About one day in thirty goes unrecorded, never the picked day.
            if (day < 0 && whole(0, 29) == 0)
                continue;
            const double capacity = pattern.capacityOn(day);
            double free = pattern.freeOn(day) + noise(m_random) * noiseShare * capacity;
            if (std::find(spikes.begin(), spikes.end(), day) != spikes.end())
                free -= std::min(free * 0.9, capacity * uniform(0.03, 0.15));
            free = std::clamp(std::round(free), 1.0, capacity);
            series.days.append({pickedDay.addDays(day), qint64(capacity), qint64(free)});
        }
        return series;
    }

    std::mt19937 m_random;
};

} // namespace

const char *familyName(Family family)
{
    static const char *const names[] = {"steady", "noisy", "weekly rotation", "monthly purge", "growth spurt",
                                        "enlarged disk", "flat", "shrinking", "one-day spike",
                                        "accelerating", "stairs", "enlarged filling", "heavy noise"};
    return names[int(family)];
}

std::vector<Series> generate(int perFamily, unsigned seed)
{
    Generator generator(seed);
    Generator newer(seed ^ 0x32u);
    std::vector<Series> corpus;
    for (int family = 0; family < familyCount; ++family) {
        for (int i = 0; i < perFamily; ++i)
            corpus.push_back((family < int(firstNewFamily) ? generator : newer).make(Family(family)));
    }
    return corpus;
}

} // namespace forecastcorpus
