#include "diskspace.h"

#include <QFile>

#include <sys/statvfs.h>

DiskSpace measureDiskSpace(const QString &path)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Blocks are counted in fragments of f_frsize; f_bsize is only the preferred transfer size.
    const auto fragment = quint64(info.f_frsize);
    return DiskSpace{qint64(quint64(info.f_blocks) * fragment), qint64(quint64(info.f_bavail) * fragment)};
}
