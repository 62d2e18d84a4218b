/*
 * Follows a path's trailing symbolic links to the name they finally lead to and reports what lies
 * there, using filekind::at for the final kind.
 */
#include "filereplacement.h"

#include "filekind.h"

#include <QFileInfo>

namespace filereplacement {

namespace {

constexpr int maxLinks = 40;

} // namespace

Target target(const QString &path)
{
    Target found{path, false, {}};
    // Only the current name is tested for being a link; each followed link replaces the path with
    // its target.
    for (int links = 0; QFileInfo(found.path).isSymLink(); ++links) {
        // After 40 links the walk counts as a loop, reported as existing and not a regular file.
        if (links == maxLinks) {
            found.exists = true;
            found.otherKind = QStringLiteral("eine Schleife symbolischer Verknüpfungen");
            return found;
        }
        // A non-empty owner from filekind::foreignLinkOwner stops the walk at that link, which
        // becomes the target itself.
        if (const QString owner = filekind::foreignLinkOwner(found.path); !owner.isEmpty()) {
            found.exists = true;
            found.otherKind = QStringLiteral("eine symbolische Verknüpfung des Benutzers „%1“ (gefolgt wird nur "
                                             "eigenen und denen von root)")
                                  .arg(owner);
            return found;
        }
        found.path = QFileInfo(found.path).symLinkTarget();
    }
    const std::optional<QString> kind = filekind::at(found.path);
    // Example: a plain name with nothing there gives exists false and an empty otherKind.
    found.exists = kind.has_value();
    found.otherKind = kind.value_or(QString());
    return found;
}

} // namespace filereplacement
