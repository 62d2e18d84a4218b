#include "csvfile.h"

#include "plattwarterror.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

namespace csvfile {

void write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw PlattwartError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

std::optional<Target> ask(QWidget *parent, const QString &suggestedName)
{
    const QString rfc4180 = QStringLiteral("CSV mit Komma, RFC 4180 (*.csv)");
    const QString german = QStringLiteral("CSV mit Semikolon für Excel und LibreOffice auf Deutsch (*.csv)");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString chosen = rfc4180;
    const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Exportieren"),
                                                      QDir(folder).filePath(suggestedName),
                                                      rfc4180 + QStringLiteral(";;") + german, &chosen);
    if (path.isEmpty())
        return std::nullopt;
    return Target{path, chosen == german ? CsvWriter::Form::GermanSpreadsheet : CsvWriter::Form::Rfc4180};
}

} // namespace csvfile
