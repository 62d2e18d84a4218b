#pragma once

#include "diskspace.h"
#include "driveplatform.h"

#include <QByteArray>
#include <QHash>
#include <chrono>

// Measures the space of a file system in a short-lived child process and gives up after a deadline, so
// that a file system that never answers (a hung network share or user-space disk) holds neither the
// caller nor, stuck in the kernel, the end of the program. A child that does not answer in time is killed
// and left behind; while it lives, further measurements of its path fail at once instead of piling up.
class SpaceMeter
{
public:
    // Runs in the child, which holds no descriptor of its parent: async-signal-safe calls only.
    using Query = SpaceAnswer (*)(const char *path);

    SpaceMeter(Query query, std::chrono::milliseconds deadline);
    ~SpaceMeter();
    SpaceMeter(const SpaceMeter &) = delete;
    SpaceMeter &operator=(const SpaceMeter &) = delete;

    // The query's answer; the failed DiskSpace (-1, -1) with the reason when the query failed or gave no
    // answer within the deadline.
    DiskSpace measure(const QByteArray &path) const;

private:
    // Forgets the children left behind that have ended since.
    void reapEnded() const;
    DiskSpace timedOut() const;

    Query m_query;
    std::chrono::milliseconds m_deadline;
    // Children left behind: process id -> the path they measure.
    mutable QHash<qint64, QByteArray> m_unanswered;
};
