#include "lastofday.h"

bool LastOfDay::replaces(const QTime &time, const DriveDay &recording, const QTime &keptTime, const DriveDay &kept)
{
    if (time != keptTime)
        return time > keptTime;
    if (recording.freeMb != kept.freeMb)
        return recording.freeMb < kept.freeMb;
    return recording.capacityMb < kept.capacityMb;
}

bool LastOfDay::replaces(const DayRow &recording, const DayRow &kept)
{
    return replaces(recording.time, DriveDay{recording.day, recording.capacityMb, recording.freeMb}, kept.time,
                    DriveDay{kept.day, kept.capacityMb, kept.freeMb});
}

void LastOfDay::reserve(qsizetype days)
{
    m_days.reserve(days);
    m_times.reserve(days);
}

void LastOfDay::add(const DriveDay &recording, const QTime &time)
{
    // Recordings come mostly in the order of their days: a later day is appended at once, and an earlier
    // one is found, or put in its place, near the end.
    qsizetype at = m_days.size();
    while (at > 0 && m_days[at - 1].day > recording.day)
        --at;
    if (at > 0 && m_days[at - 1].day == recording.day) {
        if (replaces(time, recording, m_times[at - 1], m_days[at - 1])) {
            m_days[at - 1] = recording;
            m_times[at - 1] = time;
        }
        return;
    }
    m_days.insert(at, recording);
    m_times.insert(at, time);
}
