/*
 * Wraps mknod, mkfifo and lstat for tests on special nodes; each maker returns whether its call
 * succeeded, and description gives "nothing" when lstat fails.
 */
#include "filenodes.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace filenodes {

bool makeDevice(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

QString description(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    // The file type is printed in octal, so a character device gives mode 20000.
    return QStringLiteral("mode %1 rdev %2").arg(info.st_mode & S_IFMT, 0, 8).arg(info.st_rdev);
}

} // namespace filenodes
