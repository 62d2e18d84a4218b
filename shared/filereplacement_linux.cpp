#include "filereplacement.h"

#include "filekind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace filereplacement {

namespace {

constexpr int nameAttempts = 100;
constexpr int maxLinks = 40;

// The name (else the number) of the user who owns the link at path, where that is neither the calling user
// nor root; empty otherwise.
QString foreignOwner(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid == 0 || info.st_uid == ::geteuid())
        return {};
    const passwd *user = ::getpwuid(info.st_uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(info.st_uid);
}

// The names of a path from the root on: a relative path starts in the working folder.
QStringList namesOf(const QString &path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    return absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Why a step failed, in German: the reasons a user can act on by name, any other by its symbol.
QString reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("auf dem Datenträger ist kein Platz mehr frei");
    case EDQUOT:
        return QStringLiteral("das Speicherkontingent des Benutzers ist erschöpft");
    case EROFS:
        return QStringLiteral("das Dateisystem ist nur lesbar eingehängt");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung zum Schreiben in diesem Ordner");
    case ENOENT:
        return QStringLiteral("der Ordner existiert nicht");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfads ist kein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    case EFBIG:
        return QStringLiteral("die Datei wäre zu groß");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case EISDIR:
        return QStringLiteral("dort liegt ein Ordner");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verknüpfungen im Pfad");
    default:
        break;
    }
    const char *symbol = ::strerrorname_np(error);
    return QStringLiteral("Systemfehler %1").arg(symbol ? QString::fromLatin1(symbol) : QString::number(error));
}

// An open file or folder, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }
    // Closes now, so that its error (a full disk on a network file system) is seen; false with errno set.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Creates a temporary file of a name not taken in the folder, never through a link.
int createTemporary(int folder, const QByteArray &name, QByteArray &temporary)
{
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The temporary file's contents, with the permissions of the file it replaces, flushed to the disk and
// closed. False with errno set.
bool fill(Descriptor &file, const QByteArray &bytes, const struct stat *old)
{
    if (!writeAll(file.fd(), bytes))
        return false;
    if (old && ::fchmod(file.fd(), old->st_mode & 07777) != 0)
        return false;
    return ::fsync(file.fd()) == 0 && file.close();
}

// Writes the bytes into a new temporary file in the folder and renames it to name; false with errno set.
bool replaceIn(int folder, const QByteArray &name, const QByteArray &bytes)
{
    struct stat old {};
    const bool replacesFile = ::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0
                              && S_ISREG(old.st_mode);
    QByteArray temporary;
    Descriptor file(createTemporary(folder, name, temporary));
    if (file.fd() < 0)
        return false;
    if (fill(file, bytes, replacesFile ? &old : nullptr)
        && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0)
        return true;
    const int failure = errno;
    ::unlinkat(folder, temporary.constData(), 0);
    errno = failure;
    return false;
}

} // namespace

Target target(const QString &path)
{
    // Name by name as the kernel resolves a path, so that a link in a folder's place is judged as well.
    QStringList names = namesOf(path);
    QString resolved;   // the folders passed, without links; empty for the root
    bool followed = false;
    for (int links = 0; !names.isEmpty();) {
        const QString name = names.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            resolved.truncate(resolved.lastIndexOf(QLatin1Char('/')));
            continue;
        }
        const QString next = resolved + QLatin1Char('/') + name;
        if (!QFileInfo(next).isSymLink()) {
            resolved = next;
            continue;
        }
        if (links++ == maxLinks)
            return Target{next, true, QStringLiteral("eine Schleife symbolischer Verknüpfungen"), false};
        if (const QString owner = foreignOwner(next); !owner.isEmpty()) {
            return Target{next, true,
                          QStringLiteral("eine symbolische Verknüpfung des Benutzers „%1“ (gefolgt wird nur eigenen "
                                         "und denen von root)")
                              .arg(owner),
                          true};
        }
        names = namesOf(QFileInfo(next).symLinkTarget()) + names;
        resolved.clear();
        followed = true;
    }
    Target found{followed ? resolved : path, false, {}, false};
    const std::optional<QString> kind = filekind::at(found.path);
    found.exists = kind.has_value();
    found.otherKind = kind.value_or(QString());
    return found;
}

bool replace(const QString &path, const QByteArray &bytes, QString &error)
{
    const QFileInfo info(path);
    // Every step names the folder by this descriptor: a folder swapped meanwhile is not written to.
    const Descriptor folder(::open(QFile::encodeName(info.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() >= 0 && replaceIn(folder.fd(), QFile::encodeName(info.fileName()), bytes))
        return true;
    error = reasonOf(errno);
    return false;
}

} // namespace filereplacement
