/*
 * Decides removability by walking the sysfs tree from a mount's block device down to the disks
 * beneath it. isRemovable finds the device's directory. isRemovableDevice then climbs from a
 * partition to its disk and recurses into each slave device. For a loop device,
 * isRemovableLoopBacking finds the mount that holds the backing file and starts again from that
 * mount's device. One depth counter, passed through both recursions, bounds the walk.
 */
#include "sysfsblockdevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Device stacks deeper than this are taken as a loop in the tree.
constexpr int maxStackDepth = 8;

QString canonical(const QString &path)
{
    // Resolves sysfs symlinks to the real device directory and gives an empty string where the
    // path does not exist, which callers take as no device.
    return QFileInfo(path).canonicalFilePath();
}

QByteArray readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimmed so that the attribute's trailing newline does not spoil comparisons such as the one
    // with the removable flag's "1".
    return file.readAll().trimmed();
}

// The mount whose directory holds the path: the deepest one, the later of two on the same directory.
const MountEntry *mountHolding(const QString &path, const QList<MountEntry> &mounts)
{
    const MountEntry *holder = nullptr;
    for (const MountEntry &mount : mounts) {
        // isPathAtOrBelow checks at a component boundary, so "/mnt/a" does not hold
        // "/mnt/ab/file".
        if (isPathAtOrBelow(path, mount.mountPoint)
            && (!holder || mount.mountPoint.size() >= holder->mountPoint.size()))
            holder = &mount;
    }
    return holder;
}

} // namespace

SysfsBlockDevices::SysfsBlockDevices(const QString &sysfsRoot)
    : m_root(sysfsRoot)
{
}

bool SysfsBlockDevices::isRemovable(const MountEntry &mount, const QList<MountEntry> &mounts) const
{
    const QString directory = deviceDirectory(mount);
    return !directory.isEmpty() && isRemovableDevice(directory, mounts, 0);
}

// By the device number where it names a block device; file systems such as btrfs and FUSE report an
// anonymous number, so then by the source's device name.
QString SysfsBlockDevices::deviceDirectory(const MountEntry &mount) const
{
    if (mount.major != 0) {
        const QString byNumber = canonical(m_root + QStringLiteral("/dev/block/%1:%2").arg(mount.major).arg(mount.minor));
        if (!byNumber.isEmpty())
            return byNumber;
    }
    const QString mapperPrefix = QStringLiteral("/dev/mapper/");
    if (mount.source.startsWith(mapperPrefix))
        return deviceMapperDirectory(mount.source.mid(mapperPrefix.size()));
    const QString devicePrefix = QStringLiteral("/dev/");
    if (!mount.source.startsWith(devicePrefix))
        return {};
    const QString name = mount.source.mid(devicePrefix.size());
    // A name with a slash is refused so that the lookup stays a direct entry of class/block.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return canonical(m_root + QStringLiteral("/class/block/") + name);
}

QString SysfsBlockDevices::deviceMapperDirectory(const QString &name) const
{
    const QDir classDirectory(m_root + QStringLiteral("/class/block"));
    const QStringList devices = classDirectory.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &device : devices) {
        const QString path = classDirectory.filePath(device);
        // Every block device is scanned because the entries are listed under their kernel names,
        // not their mapper names; the first whose dm/name matches wins.
        if (QString::fromUtf8(readAttribute(path + QStringLiteral("/dm/name"))) == name)
            return canonical(path);
    }
    return {};
}

bool SysfsBlockDevices::isRemovableDevice(const QString &deviceDirectory, const QList<MountEntry> &mounts,
                                          int depth) const
{
    // Past this depth the walk answers not removable, which also ends a cycle through loop backing
    // files.
    if (depth > maxStackDepth)
        return false;
    QString disk = deviceDirectory;
    // A partition's directory lies inside its disk's directory, so the parent path is the whole
    // disk whose slaves and flags count.
    if (QFileInfo::exists(disk + QStringLiteral("/partition")))
        disk = QFileInfo(disk).path();

    const QDir slaves(disk + QStringLiteral("/slaves"));
    const QStringList lower = slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A stacked device is removable when any device beneath it is; its own flag is not read in
    // that case.
    if (!lower.isEmpty()) {
        for (const QString &name : lower) {
            const QString lowerDirectory = canonical(slaves.filePath(name));
            if (!lowerDirectory.isEmpty() && isRemovableDevice(lowerDirectory, mounts, depth + 1))
                return true;
        }
        return false;
    }
    const QString backingFile = QString::fromUtf8(readAttribute(disk + QStringLiteral("/loop/backing_file")));
    // For a loop device, the disk that holds its backing file decides instead.
    if (!backingFile.isEmpty())
        return isRemovableLoopBacking(backingFile, mounts, depth);
    return readAttribute(disk + QStringLiteral("/removable")) == "1";
}

bool SysfsBlockDevices::isRemovableLoopBacking(const QString &backingFile, const QList<MountEntry> &mounts,
                                               int depth) const
{
    const MountEntry *holder = mountHolding(backingFile, mounts);
    if (!holder)
        return false;
    const QString directory = deviceDirectory(*holder);
    return !directory.isEmpty() && isRemovableDevice(directory, mounts, depth + 1);
}
