#include "filereplacement.h"

#include "filekind.h"

#include <QFileInfo>
#include <QSaveFile>

namespace filereplacement {

namespace {

constexpr int maxLinks = 40;

} // namespace

// Links on Windows are made by administrators or in developer mode: each is followed.
Target target(const QString &path)
{
    Target found{path, false, {}, false};
    for (int links = 0; QFileInfo(found.path).isSymLink(); ++links) {
        if (links == maxLinks) {
            found.exists = true;
            found.otherKind = QStringLiteral("eine Schleife symbolischer Verknüpfungen");
            return found;
        }
        found.path = QFileInfo(found.path).symLinkTarget();
    }
    const std::optional<QString> kind = filekind::at(found.path);
    found.exists = kind.has_value();
    found.otherKind = kind.value_or(QString());
    return found;
}

bool replace(const QString &path, const QByteArray &bytes, QString &error)
{
    // Unbuffered, so that a full disk fails the write itself rather than a flush whose error commit passes by.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit())
        return true;
    error = file.errorString();
    return false;
}

} // namespace filereplacement
