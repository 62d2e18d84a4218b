#include "mounteddrives.h"

#include "driveplatform.h"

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

// Mounts that runtimes make for their guests: container runtimes, systemd-nspawn, and WSL's driver store
// and its internal shares. They show the host's disks again or hold no disk at all.
const std::array<QString, 6> runtimeDirectories = {
    QStringLiteral("/run/containerd"), QStringLiteral("/run/k3s"), QStringLiteral("/run/systemd/nspawn"),
    QStringLiteral("/usr/lib/wsl"), QStringLiteral("/mnt/wsl"), QStringLiteral("/mnt/wslg"),
};

// Container engines' and kubelet's own mounts below their storage; a disk of its own for that storage is
// still a drive.
const std::array<QString, 4> containerStorageDirectories = {
    QStringLiteral("/var/lib/docker"), QStringLiteral("/var/lib/containers/storage"),
    QStringLiteral("/var/lib/kubelet/pods"), QStringLiteral("/var/lib/kubelet/plugins"),
};

// The EFI system partition, which Windows gives no letter either.
const QString efiSystemPartition = QStringLiteral("/boot/efi");

// Mounts by the mount they sit on and their mount point as the kernel's bytes; of two on the same place the
// later one.
using MountIndex = QHash<std::pair<int, QByteArray>, const MountEntry *>;

MountIndex indexByPlace(const QList<MountEntry> &table)
{
    MountIndex index;
    for (const MountEntry &entry : table) {
        if (entry.parentId != entry.id)
            index.insert({entry.parentId, entry.mountPointBytes}, &entry);
    }
    return index;
}

// The topmost of the mounts stacked on each mount at the same directory. Each stack is walked once and
// every mount on it learns the top, so a stack of n mounts costs n steps, not n² (bind-mount loops and
// container runtimes leave thousands); a loop in a garbled table ends where it closes.
class StackTops
{
public:
    explicit StackTops(const MountIndex &index)
        : m_index(index)
    {
    }

    const MountEntry *top(const MountEntry *mount)
    {
        QList<const MountEntry *> walked;
        QSet<const MountEntry *> onWalk;
        const MountEntry *current = mount;
        while (!m_tops.contains(current)) {
            walked.append(current);
            onWalk.insert(current);
            const MountEntry *above = m_index.value({current->id, current->mountPointBytes});
            if (!above || onWalk.contains(above)) {
                m_tops.insert(current, current);
                break;
            }
            current = above;
        }
        const MountEntry *top = m_tops.value(current);
        for (const MountEntry *below : std::as_const(walked))
            m_tops.insert(below, top);
        return top;
    }

private:
    const MountIndex &m_index;
    QHash<const MountEntry *, const MountEntry *> m_tops;
};

// The mount that a path lookup of the directory ends in, walking from the root one directory at a time
// as the kernel does: a mount on a directory hides what lies on and below that directory before.
const MountEntry *mountReachedAt(const QByteArray &directory, const MountEntry *root, const MountIndex &index,
                                 StackTops &tops)
{
    const MountEntry *current = tops.top(root);
    QByteArray path;
    for (const QByteArray &name : directory.split('/')) {
        if (name.isEmpty())
            continue;
        path += '/' + name;
        if (const MountEntry *child = index.value({current->id, path}))
            current = tops.top(child);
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
    StackTops tops(index);
    QList<MountEntry> visible;
    for (const MountEntry &entry : table) {
        if (mountReachedAt(entry.mountPointBytes, root, index, tops) == &entry)
            visible.append(entry);
    }
    return visible;
}

template<typename Directories>
bool isAtOrBelowAny(const QString &path, const Directories &directories)
{
    return std::any_of(directories.begin(), directories.end(),
                       [&path](const QString &directory) { return isPathAtOrBelow(path, directory); });
}

template<typename Directories>
bool isBelowAny(const QString &path, const Directories &directories)
{
    return std::any_of(directories.begin(), directories.end(),
                       [&path](const QString &directory) { return isPathBelow(path, directory); });
}

bool isCandidate(const MountEntry &mount)
{
    if (mount.mountPoint == rootPath)
        return true;
    if (pseudoFileSystems.contains(mount.fsType) || imageAndOverlayFileSystems.contains(mount.fsType))
        return false;
    const QString &point = mount.mountPoint;
    return point != efiSystemPartition && !isAtOrBelowAny(point, systemDirectories)
        && !isAtOrBelowAny(point, runtimeDirectories) && !isBelowAny(point, containerStorageDirectories);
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

int driveTypeOf(const MountEntry &mount, const QList<MountEntry> &visible, const DriveChecks &checks)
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
        return checks.isRemovable(mount, visible) ? DriveType::Removable : DriveType::Fixed;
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

// Mounts with the same key share their space and are one drive: mounts of one device, and the datasets
// of one ZFS pool (each has a device number of its own).
QString spaceKey(const MountEntry &mount)
{
    if (mount.fsType != QLatin1String("zfs"))
        return QStringLiteral("device %1:%2").arg(mount.major).arg(mount.minor);
    return QStringLiteral("pool ") + mount.source.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('@'), 0, 0);
}

QList<MountedDrive> onePerSpace(const QList<MountedDrive> &drives)
{
    QList<MountedDrive> kept;
    QHash<QString, qsizetype> keptIndex;
    for (const MountedDrive &drive : drives) {
        const QString key = spaceKey(drive.mount);
        const auto same = keptIndex.constFind(key);
        if (same == keptIndex.constEnd()) {
            keptIndex.insert(key, kept.size());
            kept.append(drive);
        } else if (keepsBefore(drive, kept[*same])) {
            kept[*same] = drive;
        }
    }
    return kept;
}

bool isPinnedDataset(const MountEntry &mount, const DrivePins &pins)
{
    return mount.fsType == QLatin1String("zfs") && std::find(pins.begin(), pins.end(), mount.mountPoint) != pins.end();
}

// One drive per shared space; a pinned ZFS dataset is a drive of its own besides its pool's.
QList<MountedDrive> withoutDuplicates(const QList<MountedDrive> &drives, const DrivePins &pins)
{
    QList<MountedDrive> kept = onePerSpace(drives);
    for (const MountedDrive &drive : drives) {
        const auto samePoint = [&drive](const MountedDrive &other) {
            return other.mount.mountPointBytes == drive.mount.mountPointBytes;
        };
        if (isPinnedDataset(drive.mount, pins) && std::none_of(kept.begin(), kept.end(), samePoint))
            kept.append(drive);
    }
    return kept;
}

// "path:" and the mount point; one that is no UTF-8 (its text would match another's) as "bytes:" and its
// bytes percent-encoded, so that two mount points that differ in any byte have two identities.
QString pathIdentity(const MountEntry &mount)
{
    if (mount.mountPoint.toUtf8() == mount.mountPointBytes)
        return QStringLiteral("path:") + mount.mountPoint;
    return QStringLiteral("bytes:") + QString::fromLatin1(mount.mountPointBytes.toPercentEncoding("/"));
}

QString identityOf(const MountedDrive &drive, const DriveChecks &checks)
{
    if (drive.type == DriveType::Remote && drive.mount.mountPoint != rootPath)
        return QStringLiteral("share:") + drive.mount.source;
    const QString uuid = isBlockDeviceSource(drive.mount.source) ? checks.fileSystemUuid(drive.mount) : QString();
    if (!uuid.isEmpty())
        return QStringLiteral("uuid:") + uuid;
    return pathIdentity(drive.mount);
}

// Gives every drive its identity; of two with the same one (a copied disk, a snapshot) the later goes by
// its mount point, which no other drive has.
void setIdentities(QList<MountedDrive> &drives, const DriveChecks &checks)
{
    QSet<QString> taken;
    for (MountedDrive &drive : drives) {
        drive.identity = identityOf(drive, checks);
        if (taken.contains(drive.identity))
            drive.identity = pathIdentity(drive.mount);
        taken.insert(drive.identity);
    }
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

void sortForLetters(QList<MountedDrive> &drives)
{
    std::stable_sort(drives.begin(), drives.end(), [](const MountedDrive &a, const MountedDrive &b) {
        if (groupRank(a.type) != groupRank(b.type))
            return groupRank(a.type) < groupRank(b.type);
        if (a.mount.mountPoint != b.mount.mountPoint)
            return a.mount.mountPoint < b.mount.mountPoint;
        return a.mount.mountPointBytes < b.mount.mountPointBytes;
    });
}

} // namespace

QList<MountedDrive> MountedDrives::find(const QList<MountEntry> &table, const DriveChecks &checks,
                                        const DrivePins &pins)
{
    const QList<MountEntry> visible = visibleMounts(table);
    QList<MountedDrive> drives;
    for (const MountEntry &mount : visible) {
        if (!isCandidate(mount))
            continue;
        const int type = driveTypeOf(mount, visible, checks);
        if (type == DriveType::Unknown)
            continue;
        // Network shares are never touched while classifying; they are always directories.
        if (type != DriveType::Remote && !checks.isDirectory(mount.mountPointBytes))
            continue;
        drives.append(MountedDrive{QChar(), type, mount, QString()});
    }
    drives = withoutDuplicates(drives, pins);
    sortForLetters(drives);
    setIdentities(drives, checks);
    return drives;
}
