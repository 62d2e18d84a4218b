#include "drivemap.h"

#include "driveplatform.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

namespace {

const QString rootPath = QStringLiteral("/");

// Kernel and FUSE file systems that hold no user data.
const QSet<QString> pseudoFileSystems = {
    QStringLiteral("proc"), QStringLiteral("sysfs"), QStringLiteral("devtmpfs"), QStringLiteral("devpts"),
    QStringLiteral("cgroup"), QStringLiteral("cgroup2"), QStringLiteral("securityfs"), QStringLiteral("pstore"),
    QStringLiteral("bpf"), QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("configfs"),
    QStringLiteral("fusectl"), QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"),
    QStringLiteral("binfmt_misc"), QStringLiteral("autofs"), QStringLiteral("rpc_pipefs"), QStringLiteral("nsfs"),
    QStringLiteral("efivarfs"), QStringLiteral("selinuxfs"), QStringLiteral("smackfs"), QStringLiteral("apparmorfs"),
    QStringLiteral("nfsd"), QStringLiteral("devfs"), QStringLiteral("usbfs"), QStringLiteral("fuse.portal"),
    QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.gvfs-fuse-daemon"), QStringLiteral("fuse.lxcfs"),
};

// Read-only images (snaps, AppImages, live systems) and union mounts over other file systems.
const QSet<QString> imageAndOverlayFileSystems = {
    QStringLiteral("squashfs"), QStringLiteral("erofs"), QStringLiteral("cramfs"),
    QStringLiteral("fuse.squashfuse"), QStringLiteral("fuse.squashfuse_ll"), QStringLiteral("fuse.snapfuse"),
    QStringLiteral("overlay"), QStringLiteral("aufs"), QStringLiteral("fuse.fuse-overlayfs"),
};

const QSet<QString> networkFileSystems = {
    QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"), QStringLiteral("smb3"),
    QStringLiteral("smbfs"), QStringLiteral("9p"), QStringLiteral("ceph"), QStringLiteral("glusterfs"),
    QStringLiteral("afs"), QStringLiteral("ncpfs"), QStringLiteral("lustre"), QStringLiteral("gpfs"),
    QStringLiteral("virtiofs"), QStringLiteral("vboxsf"), QStringLiteral("davfs"), QStringLiteral("fuse.sshfs"),
    QStringLiteral("fuse.rclone"), QStringLiteral("fuse.curlftpfs"), QStringLiteral("fuse.glusterfs"),
    QStringLiteral("fuse.ceph-fuse"), QStringLiteral("fuse.s3fs"), QStringLiteral("fuse.vmhgfs-fuse"),
};

// Kernel and credential mounts, wherever they sit; they never hold user data.
const std::array<QString, 4> systemDirectories = {
    QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"), QStringLiteral("/run/credentials"),
};

// Container engines' own mounts below their storage; a disk of its own for that storage is still a drive.
const std::array<QString, 2> containerStorageDirectories = {
    QStringLiteral("/var/lib/docker"), QStringLiteral("/var/lib/containers/storage"),
};

// Mounts by the mount they sit on and their mount point; of two on the same place the later one.
using MountIndex = QHash<std::pair<int, QString>, const MountEntry *>;

MountIndex indexByPlace(const QList<MountEntry> &table)
{
    MountIndex index;
    for (const MountEntry &entry : table) {
        if (entry.parentId != entry.id)
            index.insert({entry.parentId, entry.mountPoint}, &entry);
    }
    return index;
}

// The topmost of the mounts stacked on this one at the same directory (bounded against a garbled table).
const MountEntry *topOfStack(const MountEntry *mount, const MountIndex &index)
{
    for (qsizetype step = 0; step < index.size(); ++step) {
        const MountEntry *above = index.value({mount->id, mount->mountPoint});
        if (!above)
            break;
        mount = above;
    }
    return mount;
}

// The mount that a path lookup of the directory ends in, walking from the root one directory at a time
// as the kernel does: a mount on a directory hides what lies on and below that directory before.
const MountEntry *mountReachedAt(const QString &directory, const MountEntry *root, const MountIndex &index)
{
    const MountEntry *current = topOfStack(root, index);
    QString path;
    for (const QString &name : directory.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        if (const MountEntry *child = index.value({current->id, path}))
            current = topOfStack(child, index);
    }
    return current;
}

// The mount of '/' that sits on no other mount of the table.
const MountEntry *rootMount(const QList<MountEntry> &table)
{
    QSet<int> ids;
    for (const MountEntry &entry : table)
        ids.insert(entry.id);
    for (const MountEntry &entry : table) {
        if (entry.mountPoint == rootPath && (!ids.contains(entry.parentId) || entry.parentId == entry.id))
            return &entry;
    }
    return nullptr;
}

// The mounts that a path lookup can reach; without a root mount in the table, all of them.
QList<MountEntry> visibleMounts(const QList<MountEntry> &table)
{
    const MountEntry *root = rootMount(table);
    if (!root)
        return table;
    const MountIndex index = indexByPlace(table);
    QList<MountEntry> visible;
    for (const MountEntry &entry : table) {
        if (mountReachedAt(entry.mountPoint, root, index) == &entry)
            visible.append(entry);
    }
    return visible;
}

bool isCandidate(const MountEntry &mount)
{
    if (mount.mountPoint == rootPath)
        return true;
    if (pseudoFileSystems.contains(mount.fsType) || imageAndOverlayFileSystems.contains(mount.fsType))
        return false;
    const QString &point = mount.mountPoint;
    return std::none_of(systemDirectories.begin(), systemDirectories.end(),
                        [&point](const QString &directory) { return isPathAtOrBelow(point, directory); })
        && std::none_of(containerStorageDirectories.begin(), containerStorageDirectories.end(),
                        [&point](const QString &directory) { return isPathBelow(point, directory); });
}

// 'host:path' (the host part holding no slash) or '//host/share'.
bool isNetworkSource(const QString &source)
{
    if (source.startsWith(QStringLiteral("//")))
        return source.size() > 2;
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    return colon > 0 && !source.left(colon).contains(QLatin1Char('/'));
}

bool isBlockDeviceSource(const QString &source)
{
    return source.startsWith(QStringLiteral("/dev/"));
}

int driveTypeOf(const MountEntry &mount, const QList<MountEntry> &visible, const DriveMap::RemovableCheck &isRemovable)
{
    if (mount.mountPoint == rootPath)
        return DriveType::Fixed;
    const QString &type = mount.fsType;
    const QString &source = mount.source;
    if (networkFileSystems.contains(type) || isNetworkSource(source))
        return DriveType::Remote;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf") || source.startsWith(QStringLiteral("/dev/sr")))
        return DriveType::CdRom;
    if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs") || source.startsWith(QStringLiteral("/dev/ram"))
        || source.startsWith(QStringLiteral("/dev/zram")))
        return DriveType::RamDisk;
    if (isBlockDeviceSource(source))
        return isRemovable(mount, visible) ? DriveType::Removable : DriveType::Fixed;
    if (type == QLatin1String("zfs"))
        return DriveType::Fixed;
    return DriveType::Unknown;
}

int rootDepth(const MountEntry &mount)
{
    return int(mount.root.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

// Of two mounts of one file system the one that shows more of it stays, then the shorter mount point;
// '/' always stays.
bool keepsBefore(const MountedDrive &a, const MountedDrive &b)
{
    const bool aIsRoot = a.mount.mountPoint == rootPath;
    const bool bIsRoot = b.mount.mountPoint == rootPath;
    if (aIsRoot != bIsRoot)
        return aIsRoot;
    if (rootDepth(a.mount) != rootDepth(b.mount))
        return rootDepth(a.mount) < rootDepth(b.mount);
    return a.mount.mountPoint.size() < b.mount.mountPoint.size();
}

QList<MountedDrive> withoutDuplicates(const QList<MountedDrive> &drives)
{
    QList<MountedDrive> kept;
    for (const MountedDrive &drive : drives) {
        auto same = std::find_if(kept.begin(), kept.end(), [&drive](const MountedDrive &other) {
            return other.mount.sameFileSystem(drive.mount);
        });
        if (same == kept.end())
            kept.append(drive);
        else if (keepsBefore(drive, *same))
            *same = drive;
    }
    return kept;
}

// Fixed disks first, then network, removable, CD-ROM and RAM drives.
int groupRank(int type)
{
    switch (type) {
    case DriveType::Fixed:
        return 0;
    case DriveType::Remote:
        return 1;
    case DriveType::Removable:
        return 2;
    case DriveType::CdRom:
        return 3;
    default:
        return 4;
    }
}

// A line of "laufwerke.ini" that is not followed, and why.
QString pinFileProblem(const QString &line, const QString &reason)
{
    return QStringLiteral("„laufwerke.ini“: Die Zeile „%1“ wird übergangen: %2.").arg(line, reason);
}

// The pins that give no drive the unattended run records: nothing mounted there, or a RAM disk.
QStringList unrecordedPins(const DrivePins &pins, const QList<MountedDrive> &drives)
{
    QStringList problems;
    for (auto pin = pins.begin(); pin != pins.end(); ++pin) {
        const QString lead = QStringLiteral("„laufwerke.ini“: Zur Zeile „%1=%2“: ").arg(pin.key(), pin.value());
        auto drive = std::find_if(drives.begin(), drives.end(),
                                  [&pin](const MountedDrive &d) { return d.letter == pin.key(); });
        if (drive == drives.end())
            problems << lead + QStringLiteral("Unter „%1“ ist kein weiteres Laufwerk eingehängt; %2: bleibt leer.")
                                   .arg(pin.value(), pin.key());
        else if (drive->type == DriveType::RamDisk)
            problems << lead + QStringLiteral("„%1“ ist eine RAM-Disk (%2), deren Inhalt ein Neustart löscht; "
                                              "aufgezeichnet werden nur Festplatten.")
                                   .arg(pin.value(), drive->mount.fsType);
    }
    return problems;
}

QList<MountedDrive> withLetters(QList<MountedDrive> drives, const DrivePins &pins)
{
    std::stable_sort(drives.begin(), drives.end(), [](const MountedDrive &a, const MountedDrive &b) {
        if (groupRank(a.type) != groupRank(b.type))
            return groupRank(a.type) < groupRank(b.type);
        return a.mount.mountPoint < b.mount.mountPoint;
    });
    QList<MountedDrive> lettered;
    for (MountedDrive &drive : drives) {
        if (drive.mount.mountPoint == rootPath) {
            drive.letter = QLatin1Char('C');
            lettered.append(drive);
        }
    }
    for (auto pin = pins.begin(); pin != pins.end(); ++pin) {
        auto pinned = std::find_if(drives.begin(), drives.end(), [&pin](const MountedDrive &drive) {
            return drive.letter.isNull() && drive.mount.mountPoint != rootPath && drive.mount.mountPoint == pin.value();
        });
        if (pinned != drives.end()) {
            pinned->letter = pin.key();
            lettered.append(*pinned);
        }
    }
    char next = 'D';
    for (MountedDrive &drive : drives) {
        if (!drive.letter.isNull())
            continue;
        while (next <= 'Z' && pins.contains(QLatin1Char(next)))
            ++next;
        if (next > 'Z')
            break;
        drive.letter = QLatin1Char(next++);
        lettered.append(drive);
    }
    std::sort(lettered.begin(), lettered.end(),
              [](const MountedDrive &a, const MountedDrive &b) { return a.letter < b.letter; });
    return lettered;
}

} // namespace

PinLines readPinLines(const QList<std::pair<QString, QString>> &entries)
{
    PinLines read;
    QMap<QChar, QString> lineOfLetter;
    for (const auto &[key, value] : entries) {
        const QString line = key + QLatin1Char('=') + value;
        const QString letter = key.trimmed().toUpper();
        QString problem;
        if (letter == QLatin1String("C"))
            problem = QStringLiteral("C: ist immer „/“ und lässt sich nicht festlegen");
        else if (letter.size() != 1 || letter[0] < QLatin1Char('D') || letter[0] > QLatin1Char('Z'))
            problem = QStringLiteral("vor dem „=“ steht ein Laufwerksbuchstabe von D bis Z ohne Doppelpunkt, "
                                     "etwa „D=/srv/daten“");
        else if (!value.startsWith(QLatin1Char('/')))
            problem = QStringLiteral("nach dem „=“ steht der Einhängepunkt als absoluter Pfad, etwa „/srv/daten“");
        else if (lineOfLetter.contains(letter[0]))
            problem = QStringLiteral("%1: ist schon mit der Zeile „%2“ festgelegt").arg(letter, lineOfLetter[letter[0]]);
        if (!problem.isEmpty()) {
            read.problems << pinFileProblem(line, problem);
            continue;
        }
        lineOfLetter.insert(letter[0], line);
        read.pins.insert(letter[0], QDir::cleanPath(value));
    }
    return read;
}

DriveMap DriveMap::fromMounts(const QList<MountEntry> &table, const RemovableCheck &isRemovable,
                              const DirectoryCheck &isDirectory, const DrivePins &pins)
{
    const QList<MountEntry> visible = visibleMounts(table);
    QList<MountedDrive> drives;
    for (const MountEntry &mount : visible) {
        if (!isCandidate(mount))
            continue;
        const int type = driveTypeOf(mount, visible, isRemovable);
        if (type == DriveType::Unknown)
            continue;
        // Network shares are never touched while classifying; they are always directories.
        if (type != DriveType::Remote && !isDirectory(mount.mountPoint))
            continue;
        drives.append(MountedDrive{QChar(), type, mount});
    }
    DriveMap map;
    map.m_drives = withLetters(withoutDuplicates(drives), pins);
    map.m_pinProblems = unrecordedPins(pins, map.m_drives);
    return map;
}

const MountedDrive *DriveMap::drive(QChar letter) const
{
    for (const MountedDrive &drive : m_drives) {
        if (drive.letter == letter)
            return &drive;
    }
    return nullptr;
}
