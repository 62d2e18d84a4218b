#include "linuxdriveplatform.h"

#include "blockvolumeid.h"
#include "diskspace.h"
#include "inifile.h"
#include "sysfsblockdevices.h"
#include "volumeserial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr std::chrono::seconds measuringDeadline{3};

// Asks for cached attributes only and triggers no automount. A mount point that cannot be looked at
// still counts as a directory; only one that is plainly something else, a bind-mounted file, does not.
bool isDirectoryMountPoint(const QString &path)
{
    struct statx info {};
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
              STATX_TYPE, &info) != 0)
        return true;
    return S_ISDIR(info.stx_mode);
}

DrivePins readPins(const QString &pinFile)
{
    if (pinFile.isEmpty())
        return {};
    return drivePinsFromEntries(IniFile(pinFile).entries(QStringLiteral("Laufwerke")));
}

} // namespace

LinuxDrivePlatform::LinuxDrivePlatform(LinuxDrivePaths paths)
    : m_paths(std::move(paths))
    , m_meter(querySpace, measuringDeadline)
{
}

void LinuxDrivePlatform::refresh()
{
    const SysfsBlockDevices blockDevices(m_paths.sysfsRoot);
    m_map = DriveMap::fromMounts(
        readMountInfo(m_paths.mountInfo),
        [&blockDevices](const MountEntry &mount, const QList<MountEntry> &mounts) {
            return blockDevices.isRemovable(mount, mounts);
        },
        isDirectoryMountPoint, readPins(m_paths.pinFile));
}

int LinuxDrivePlatform::driveType(QChar letter) const
{
    const MountedDrive *drive = m_map.drive(letter);
    return drive ? drive->type : DriveType::NoRootDirectory;
}

DiskSpace LinuxDrivePlatform::diskSpace(QChar letter) const
{
    const MountedDrive *drive = m_map.drive(letter);
    if (!drive)
        return {};
    // By the mount table's bytes: a mount point that is no valid UTF-8 has no text that names it.
    DiskSpace space = m_meter.measure(drive->mount.mountPointBytes);
    if (space.failed())
        space.failure = QStringLiteral("„%1“ %2").arg(drive->mount.mountPoint, space.failure);
    return space;
}

VolumeData LinuxDrivePlatform::volumeData(QChar letter) const
{
    const MountedDrive *drive = m_map.drive(letter);
    if (!drive)
        return {};
    VolumeData data;
    data.fileSystem = drive->mount.fsType;
    if (drive->mount.source.startsWith(QStringLiteral("/dev/"))) {
        const BlockVolumeId id = probeBlockVolume(drive->mount.source, m_paths.diskLinks);
        data.label = id.label;
        data.serial = serialFromVolumeId(id.id);
    }
    return data;
}

std::unique_ptr<DrivePlatform> createSystemDrivePlatform()
{
    LinuxDrivePaths paths;
    paths.pinFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("laufwerke.ini"));
    return std::make_unique<LinuxDrivePlatform>(paths);
}
