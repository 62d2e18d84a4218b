#include "freeseries.h"

#include "robuststats.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A cleanup or a spike differs from the typical change by more than this many standard deviations of the
// daily change and by more than this share of the capacity.
constexpr double outlierSpreads = 6.0;
constexpr double outlierShare = 0.01;
// A step (a drop that stays) need differ only by this many and this share: a drive fills in steps only
// where several of them come days apart, which noise seldom makes, while a backup of 2 % of a large disk
// hides within the bounds of a cleanup.
constexpr double stepSpreads = 4.0;
constexpr double stepShare = 0.005;

bool isMeasured(const DriveDay &day)
{
    return day.capacityMb && day.freeMb && *day.capacityMb > 0 && *day.freeMb >= 0;
}

} // namespace

FreeSeries::FreeSeries(const DriveDays &series, const QDate &pickedDay, int windowDays)
{
    keepSinceCapacityChange(series, pickedDay, windowDays);
    if (m_points.size() < 3)
        return;
    measureChanges();
    findOutliers();
}

FreeSeries::FreeSeries(const DriveDays &series, const QDate &pickedDay, int windowDays, const FreeSeries &shorter)
    : m_typicalChange(shorter.m_typicalChange), m_levelSpread(shorter.m_levelSpread), m_bound(shorter.m_bound),
      m_stepBound(shorter.m_stepBound)
{
    keepSinceCapacityChange(series, pickedDay, windowDays);
    if (m_points.size() >= 3)
        findOutliers();
}

void FreeSeries::findOutliers()
{
    dropSpikes();
    findCleanups();
}

void FreeSeries::keepSinceCapacityChange(const DriveDays &series, const QDate &pickedDay, int windowDays)
{
    const QDate from = pickedDay.addDays(1 - windowDays);
    qint64 capacity = 0;
    qsizetype changed = 0;
    for (const DriveDay &day : series) {
        if (day.day < from || day.day > pickedDay || !isMeasured(day))
            continue;
        const int offset = int(pickedDay.daysTo(day.day));
        if (capacity && *day.capacityMb != capacity) {
            // The used space goes on: the earlier days as they would read with the new capacity.
            for (Point &point : m_points)
                point.free += double(*day.capacityMb - capacity);
            changed = m_points.size();
            m_capacityChangeDay = offset;
            m_start = *day.capacityMb > capacity ? Start::Enlarged : Start::Reduced;
        }
        capacity = *day.capacityMb;
        m_points.push_back({offset, double(*day.freeMb)});
        m_endsFull = *day.freeMb == 0;
    }
    if (m_points.size() - changed >= minimumDays)
        m_points.erase(m_points.begin(), m_points.begin() + changed);
    else if (changed)
        m_start = m_start == Start::Enlarged ? Start::AcrossEnlargement : Start::AcrossReduction;
    m_empty = capacity == 0;
    m_capacity = double(capacity);
}

void FreeSeries::measureChanges()
{
    robuststats::Sample changes;
    for (qsizetype i = 1; i < m_points.size(); ++i)
        changes.push_back((m_points[i].free - m_points[i - 1].free) / (m_points[i].day - m_points[i - 1].day));
    m_typicalChange = robuststats::median(changes);
    const double changeSpread = robuststats::spread(changes, m_typicalChange);
    // Each change is the difference of two measured levels.
    m_levelSpread = changeSpread / std::sqrt(2.0);
    m_bound = std::max(outlierSpreads * changeSpread, outlierShare * m_capacity);
    m_stepBound = std::max(stepSpreads * changeSpread, stepShare * m_capacity);
}

// How far free space rose from the day before to point i beyond the typical change.
double FreeSeries::excess(size_t i) const
{
    return m_points[i].free - m_points[i - 1].free - m_typicalChange * (m_points[i].day - m_points[i - 1].day);
}

// Keeps the points in place: a kept point moves to its own position or before it, and a step reads only
// points from the one before its own on, which no earlier step has changed.
void FreeSeries::dropSpikes()
{
    qsizetype kept = 1;
    for (qsizetype i = 1; i + 1 < m_points.size(); ++i) {
        if (-excess(size_t(i)) > m_bound && excess(size_t(i) + 1) > m_bound)
            ++m_spikes;
        else
            m_points[kept++] = m_points[i];
    }
    m_points[kept++] = m_points.back();
    m_points.resize(kept);
}

// Cleanups and steps: rises and drops of free space that stay.
void FreeSeries::findCleanups()
{
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        if (excess(size_t(i)) > m_bound)
            m_cleanups.push_back(i);
        else if (-excess(size_t(i)) > m_stepBound)
            m_steps.push_back(i);
    }
}

void FreeSeries::startAt(size_t first, Start why)
{
    m_points.erase(m_points.begin(), m_points.begin() + qsizetype(first));
    for (Positions *positions : {&m_cleanups, &m_steps}) {
        Positions later;
        for (const size_t position : *positions) {
            if (position > first)
                later.push_back(position - first);
        }
        *positions = std::move(later);
    }
    m_start = why;
}
