/*
 * Writes an export's bytes to a file in one replacement, following links, and asks the user for
 * the target path and one of two CSV forms through a save dialog.
 */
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
    // An error is set only when the resolved target is a foreign link and differs from path; its
    // text names that target and its kind.
    QString error = target.foreignLink && target.path != path
                        ? QStringLiteral("„%1“ ist %2").arg(QDir::toNativeSeparators(target.path), target.otherKind)
                        : QString();
    // With an empty otherKind the resolved target is written, otherwise path itself; replace fills
    // error when it fails, and either error ends in a thrown PlattwartError.
    if (!error.isEmpty() || !filereplacement::replace(target.otherKind.isEmpty() ? target.path : path, bytes, error)) {
        throw PlattwartError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                 .arg(QDir::toNativeSeparators(path), error));
    }
}

std::optional<Target> ask(QWidget *parent, const QString &suggestedName)
{
    const QString rfc4180 = QStringLiteral("CSV mit Komma, RFC 4180 (*.csv)");
    const QString german = QStringLiteral("CSV mit Semikolon für Excel und LibreOffice auf Deutsch (*.csv)");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Preselects the RFC 4180 filter; the dialog writes back the one the user picked.
    QString chosen = rfc4180;
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Exportieren"),
                                                      QDir(folder).filePath(suggestedName),
                                                      rfc4180 + QStringLiteral(";;") + german, &chosen);
    if (path.isEmpty())
        return std::nullopt;
    // Any filter other than the German one gives Rfc4180.
    return Target{path, chosen == german ? CsvWriter::Form::GermanSpreadsheet : CsvWriter::Form::Rfc4180};
}

} // namespace csvfile
