#pragma once

#include "driveplatform.h"

#include <QByteArray>
#include <chrono>

// Asks a drive for its space in a thread of its own and gives up after a deadline, so that a network
// share that never answers holds neither the window nor the recording run. A thread that does not answer
// in time is left behind; the end of the process ends it.
class TimedSpaceQuery
{
public:
    explicit TimedSpaceQuery(std::chrono::milliseconds deadline);

    // Capacity and the free bytes available to the calling user of the root path ("C:\"); the failed
    // DiskSpace with the reason when the drive did not answer or answered with an error.
    DiskSpace measure(const QByteArray &rootPath) const;

private:
    std::chrono::milliseconds m_deadline;
};
