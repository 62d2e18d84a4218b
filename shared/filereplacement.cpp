#include "filereplacement.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

namespace filereplacement {

namespace {

constexpr int maxLinks = 40;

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
    return QStringLiteral("etwas anderes als eine Datei");
}

} // namespace

Target target(const QString &path)
{
    Target found{path, false, {}};
    for (int links = 0; QFileInfo(found.path).isSymLink(); ++links) {
        if (links == maxLinks) {
            found.exists = true;
            found.otherKind = QStringLiteral("eine Schleife symbolischer Verknüpfungen");
            return found;
        }
        found.path = QFileInfo(found.path).symLinkTarget();
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(found.path).constData(), &info) != 0)
        return found;
    found.exists = true;
    found.otherKind = kindOf(info.st_mode);
    return found;
}

bool replace(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    error = file.errorString();
    return false;
}

} // namespace filereplacement
