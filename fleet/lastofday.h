#pragma once

#include "dayrow.h"
#include "driveday.h"

#include <QTime>
#include <QVector>

// The last recording of each day of one drive, from its recordings in any order: of a day's recordings the
// one with the latest time, of two at one time the one with less free space, then less capacity, a missing
// value counting as the least. Every read of Laufwerke that keeps one recording a day keeps it by this rule, as
// the schemas' view Laufwerke_Tagesstand does.
class LastOfDay
{
public:
    // Whether a recording at time replaces the one kept at keptTime as its day's last.
    static bool replaces(const QTime &time, const DriveDay &recording, const QTime &keptTime, const DriveDay &kept);
    static bool replaces(const DayRow &recording, const DayRow &kept);

    void reserve(qsizetype days);
    // Keeps recording as its day's last where it replaces the day's recording so far or the day has none.
    void add(const DriveDay &recording, const QTime &time);
    // The days, ascending, each with its last recording.
    const DriveDays &days() const { return m_days; }

private:
    DriveDays m_days;
    QVector<QTime> m_times;     // the time of each entry of m_days
};
