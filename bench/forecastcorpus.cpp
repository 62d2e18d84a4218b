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
        return free;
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
            return record(family, pattern, family == Family::Noisy ? uniform(0.004, 0.01) : uniform(0.0005, 0.002));
        }
    }

private:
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

    // Enlarged some weeks ago, when a share of the old capacity was left, by at least a fifth.
    void enlarge(Pattern &pattern)
    {
        fill(pattern, uniform(5.0, 200.0));
        pattern.enlargedDay = -whole(10, 60);
        const double leftShare = uniform(0.05, 0.2);
        const double added = (pattern.freeOn(pattern.enlargedDay) - leftShare * pattern.capacity) / (1.0 - leftShare);
        pattern.earlierCapacity = std::round(pattern.capacity - std::max(added, 0.0));
        if (added < 0.2 * pattern.capacity)
            pattern.earlierCapacity = 0.0; // too small a step: drawn again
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
            enlarge(pattern);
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
                                        "enlarged disk", "flat", "shrinking", "one-day spike"};
    return names[int(family)];
}

std::vector<Series> generate(int perFamily, unsigned seed)
{
    Generator generator(seed);
    std::vector<Series> corpus;
    for (int family = 0; family < familyCount; ++family) {
        for (int i = 0; i < perFamily; ++i)
            corpus.push_back(generator.make(Family(family)));
    }
    return corpus;
}

} // namespace forecastcorpus
