#include "lettermemoryfile.h"

#include "plattwarterror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

// access() rather than the permission bits: it knows root, read-only mounts and access lists.
bool isWritableFolder(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString LetterMemoryFile::locate(const QString &configurationFolder, const QString &stateFolder)
{
    const QString besideConfiguration = QDir(configurationFolder).filePath(fileName());
    const QString inStateFolder = QDir(stateFolder).filePath(fileName());
    if (QFileInfo::exists(besideConfiguration))
        return besideConfiguration;
    if (QFileInfo::exists(inStateFolder))
        return inStateFolder;
    return isWritableFolder(configurationFolder) ? besideConfiguration : inStateFolder;
}

LetterMemoryFile::LetterMemoryFile(const QString &path)
    : m_path(path)
{
}

LetterMemoryFile::Reading LetterMemoryFile::read() const
{
    QFile file(m_path);
    if (!file.exists())
        return Reading{{}, QStringLiteral("fehlt")};
    if (!file.open(QIODevice::ReadOnly))
        return Reading{{}, QStringLiteral("kann nicht gelesen werden (%1)").arg(file.errorString())};
    int unreadableLines = 0;
    Reading reading{LetterMemory::fromText(file.readAll(), unreadableLines), QString()};
    if (unreadableLines == 1)
        reading.problem = QStringLiteral("ist beschädigt (eine Zeile ist unlesbar)");
    else if (unreadableLines > 1)
        reading.problem = QStringLiteral("ist beschädigt (%1 Zeilen sind unlesbar)").arg(unreadableLines);
    return reading;
}

void LetterMemoryFile::write(const LetterMemory &memory) const
{
    QSaveFile file(m_path);
    const QByteArray text = memory.toText();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        throw PlattwartError(QStringLiteral("Die Laufwerksbuchstaben konnten nicht in „%1“ geschrieben werden: %2")
                                 .arg(QDir::toNativeSeparators(m_path), file.errorString()));
    }
}
