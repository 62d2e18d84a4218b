#include "csvfile.h"

#include "filereplacement.h"
#include "plattwarterror.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace csvfile {

void write(const QString &path, const QByteArray &bytes)
{
    // Through the links as the other outputs go: a link stays a link; another user's link on the way is not
    // passed.
    const filereplacement::Target target = filereplacement::target(path);
    QString error = target.foreignLink && target.path != path
                        ? QStringLiteral("„%1“ ist %2").arg(QDir::toNativeSeparators(target.path), target.otherKind)
                        : QString();
    if (!error.isEmpty() || !filereplacement::replace(target.otherKind.isEmpty() ? target.path : path, bytes, error)) {
        throw PlattwartError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                 .arg(QDir::toNativeSeparators(path), error));
    }
}

QString askName(QWidget *parent, const QString &suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportieren"), QDir(folder).filePath(suggestedName),
                                        QStringLiteral("CSV-Dateien (*.csv);;Alle Dateien (*)"));
}

} // namespace csvfile
