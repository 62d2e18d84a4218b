#include "diskspace.h"

#include <sys/vfs.h>

#include <cerrno>

SpaceAnswer querySpace(const char *path)
{
    // The bare system call: statvfs gives the same figures but is no async-signal-safe function.
    struct statfs info {};
    if (statfs(path, &info) != 0)
        return SpaceAnswer{-1, -1, errno, 0, 0};
    // Blocks are counted in fragments of f_frsize; f_bsize is only the preferred transfer size. statfs has
    // no f_favail: statvfs takes it from f_ffree as well.
    const auto fragment = quint64(info.f_frsize);
    return SpaceAnswer{qint64(quint64(info.f_blocks) * fragment), qint64(quint64(info.f_bavail) * fragment), 0,
                       qint64(info.f_files), qint64(info.f_ffree)};
}
