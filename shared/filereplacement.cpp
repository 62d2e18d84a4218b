#include "filereplacement.h"

#include "filekind.h"

#include <QFileInfo>
#include <QSaveFile>

namespace filereplacement {

namespace {

constexpr int maxLinks = 40;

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
    const std::optional<QString> kind = filekind::at(found.path);
    found.exists = kind.has_value();
    found.otherKind = kind.value_or(QString());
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
