#pragma once

#include <QtGlobal>
#include <optional>

// How many files (inodes) a file system holds at most and how many more the calling user may create.
struct FileCounts
{
    qint64 total = 0;
    qint64 free = 0;

    // The free share in percent; total is never 0 (fileCounts).
    double freePercent() const { return double(free) * 100.0 / double(total); }
};

// The counts a file system reports; none for a total of 0, which file systems without a limit report
// (btrfs, many FUSE and network file systems).
inline std::optional<FileCounts> fileCounts(qint64 total, qint64 free)
{
    if (total <= 0)
        return std::nullopt;
    return FileCounts{total, qBound<qint64>(0, free, total)};
}
