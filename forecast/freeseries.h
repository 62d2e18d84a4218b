#pragma once

#include "driveday.h"

#include <QDate>
#include <QVarLengthArray>

// The free space a forecast rests on: the measured days of a window up to the picked day, from the last
// change of capacity on (or across it, the used space going on at its pace, when fewer than minimumDays
// follow it), without days far below both neighbours (a temporary file that is gone the next day), and the
// days on which free space rose by far more than usual (cleanups).
class FreeSeries
{
public:
    // What the kept days start with.
    // AcrossEnlargement and AcrossReduction: the days before the change count with the new capacity.
    enum class Start { Window, Enlarged, Reduced, Cleanup, PaceChange, AcrossEnlargement, AcrossReduction };

    // A change of capacity followed by fewer recorded days than this is read across.
    static constexpr int minimumDays = 7;

    struct Point
    {
        int day;        // counted from the picked day: 0 is the picked day, -1 the day before
        double free;    // MB
    };

    // A window's days fit on the stack.
    using Points = QVarLengthArray<Point, 96>;
    using Positions = QVarLengthArray<size_t, 16>;

    FreeSeries(const DriveDays &series, const QDate &pickedDay, int windowDays);
    // A longer window of the same series, judged by the typical change and spread of the shorter one.
    FreeSeries(const DriveDays &series, const QDate &pickedDay, int windowDays, const FreeSeries &shorter);

    // No measured day in the window, and whether the last one had no free space left.
    bool isEmpty() const { return m_empty; }
    bool endsFull() const { return m_endsFull; }

    const Points &points() const { return m_points; }
    // Positions in points() of the first day after each cleanup.
    const Positions &cleanups() const { return m_cleanups; }
    // Positions in points() of the first day after each drop of free space by clearly more than usual that
    // stays (a step, such as a full backup).
    const Positions &steps() const { return m_steps; }
    int spikes() const { return m_spikes; }
    Start start() const { return m_start; }
    // The day of the last change of capacity in the window, counted from the picked day; 0 for none.
    int capacityChangeDay() const { return m_capacityChangeDay; }
    // The typical change per day and the spread of the measured level (MB), both robust to cleanups.
    double typicalChange() const { return m_typicalChange; }
    double levelSpread() const { return m_levelSpread; }

    // Keeps only the days from position first on (after a single cleanup, or for a recent change of pace).
    void startAt(size_t first, Start why);

private:
    void keepSinceCapacityChange(const DriveDays &series, const QDate &pickedDay, int windowDays);
    void measureChanges();
    void findOutliers();
    void dropSpikes();
    void findCleanups();
    double excess(size_t i) const;

    Points m_points;
    Positions m_cleanups;
    Positions m_steps;
    bool m_empty = true;
    bool m_endsFull = false;
    int m_spikes = 0;
    Start m_start = Start::Window;
    int m_capacityChangeDay = 0;
    double m_capacity = 0.0;
    double m_typicalChange = 0.0;
    double m_levelSpread = 0.0;
    double m_bound = 0.0;
    double m_stepBound = 0.0;
};
