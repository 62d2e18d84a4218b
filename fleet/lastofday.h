#pragma once

#include "driveday.h"

#include <QTime>
#include <QVector>

// The last recording of each day of one drive, from its recordings in any order: of a day's recordings the
// one with the latest time, of two at one time the one added first. Every read of Laufwerke that keeps one
// recording a day keeps it by this rule; the schemas' view Laufwerke_Tagesstand keeps the latest time too, and
// of two at one time SQLite's the one stored first, PostgreSQL's either.
class LastOfDay
{
public:
    // Whether a recording at time replaces the one kept at kept as its day's last.
    static bool replaces(const QTime &time, const QTime &kept) { return time > kept; }

    void reserve(qsizetype days);
    // Keeps recording as its day's last where it replaces the day's recording so far or the day has none.
    void add(const DriveDay &recording, const QTime &time);
    // The days, ascending, each with its last recording.
    const DriveDays &days() const { return m_days; }

private:
    DriveDays m_days;
    QVector<QTime> m_times;     // the time of each entry of m_days
};
