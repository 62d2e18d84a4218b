/*
 * Classifies what a path names on Linux by its lstat mode. A symbolic link at the end is examined
 * itself, not its target.
 */
#include "filekind.h"

#include <QFile>

#include <sys/stat.h>

namespace filekind {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("ein Ordner");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("ein Gerät");
    if (S_ISFIFO(mode))
        return QStringLiteral("ein FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("ein Socket");
    // Symbolic links themselves land here, since lstat does not follow them and no branch tests
    // for a link.
    return QStringLiteral("etwas anderes als eine Datei");
}

} // namespace

std::optional<QString> at(const QString &path)
{
    struct stat info {};
    // Any lstat failure, not only a missing path, reads as nothing there.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return kindOf(info.st_mode);
}

} // namespace filekind
