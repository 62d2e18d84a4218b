#include "lettermemoryfile.h"

#include "filereplacement.h"
#include "plattwarterror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a run waits for another one that writes the memory at the same time: far longer than a write.
// A run holds the lock only to merge and write the memory, but a fleet of runs started at once on one
// machine (or a slow, instrumented build) queues behind it: a minute is far above any honest wait.
constexpr int lockAttempts = 3000;
constexpr unsigned long lockPauseMs = 20;

// access() rather than the permission bits: it knows root, read-only mounts and access lists.
bool isWritableFolder(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// An exclusive flock() on the memory's folder while it is read and written again. The folder rather than a
// lock file, since it stays the same inode while the memory itself is renamed over.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // False only when another holds the lock all the while; a folder that cannot be opened (it does not
    // exist, or may not be read) leaves the write to fail or to go without the lock.
    bool acquire() const
    {
        if (m_fd < 0)
            return true;
        for (int attempt = 0; attempt < lockAttempts; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return true;
            QThread::msleep(lockPauseMs);
        }
        return false;
    }

private:
    int m_fd;
};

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
    // Without blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? Reading{{}, QStringLiteral("fehlt")}
                               : Reading{{}, QStringLiteral("kann nicht gelesen werden (%1)").arg(systemError(errno))};
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Reading{{}, QStringLiteral("ist keine gewöhnliche Datei")};
    // The size may change between fstat and reading; reading one byte beyond the bound tells.
    const QByteArray text = info.st_size > maxBytes ? QByteArray() : file.read(maxBytes + 1);
    if (info.st_size > maxBytes || text.size() > maxBytes)
        return Reading{{}, QStringLiteral("ist zu groß (mehr als %1 Bytes)").arg(maxBytes)};
    int unreadableLines = 0;
    Reading reading{LetterMemory::fromText(text, unreadableLines), QString()};
    if (unreadableLines == 1)
        reading.problem = QStringLiteral("ist beschädigt (eine Zeile ist unlesbar)");
    else if (unreadableLines > 1)
        reading.problem = QStringLiteral("ist beschädigt (%1 Zeilen sind unlesbar)").arg(unreadableLines);
    return reading;
}

void LetterMemoryFile::write(const LetterMemory &memory, const LetterMemory &base, QDate today) const
{
    const QString failure = QStringLiteral("Die Laufwerksbuchstaben konnten nicht in „%1“ geschrieben werden: %2");
    const FolderLock lock(QFileInfo(m_path).absolutePath());
    if (!lock.acquire()) {
        throw PlattwartError(failure.arg(QDir::toNativeSeparators(m_path),
                                         QStringLiteral("ein anderer Lauf sperrt den Ordner seit %1 Sekunden").arg(lockAttempts * lockPauseMs / 1000)));
    }
    LetterMemory merged = memory;
    merged.mergeChanges(base, read().memory, today);
    // A link to anything but a regular file is itself replaced, as a FIFO or device in the file's place is;
    // another user's link on the way is not passed.
    const filereplacement::Target target = filereplacement::target(m_path);
    if (target.foreignLink && target.path != m_path)
        throw PlattwartError(failure.arg(QDir::toNativeSeparators(m_path), QStringLiteral("„%1“ ist %2")
                                                                                .arg(QDir::toNativeSeparators(target.path),
                                                                                     target.otherKind)));
    if (!target.otherKind.isEmpty() && target.path != m_path)
        QFile::remove(m_path);
    QString error;
    if (!filereplacement::replace(target.otherKind.isEmpty() ? target.path : m_path, merged.toText(), error))
        throw PlattwartError(failure.arg(QDir::toNativeSeparators(m_path), error));
}
