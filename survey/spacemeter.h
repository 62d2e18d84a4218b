#pragma once

#include "driveplatform.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Runs a disk space query on a worker thread and gives up after a deadline, so that a file system that
// does not answer (a dead network share) cannot hold the caller. While a query of a path hangs, further
// queries of that path fail at once instead of piling up threads.
class SpaceMeter
{
public:
    using Query = std::function<DiskSpace(const QString &path)>;

    SpaceMeter(Query query, std::chrono::milliseconds deadline);

    // The query's answer, or the failed DiskSpace (-1, -1) when none came within the deadline.
    DiskSpace measure(const QString &path) const;

private:
    struct Hanging
    {
        std::mutex mutex;
        QSet<QString> paths;
    };

    Query m_query;
    std::chrono::milliseconds m_deadline;
    std::shared_ptr<Hanging> m_hanging;
};
