/*
 * Implements the drive platform on Linux. refresh() reads the letter memory, the pin file and the
 * mount table and builds a DriveMap, which the per-letter queries for drive type, space and volume
 * data then look up. keepLetters() writes the memory from that map and passes the memory read at
 * refresh as the base, so that changes another run made in between are merged in. Labels and UUIDs
 * of block devices are probed through a cache that each refresh empties. Disk space goes through a
 * SpaceMeter that is given a three-second deadline.
 */
#include "linuxdriveplatform.h"

#include "blockvolumeid.h"
#include "configuration.h"
#include "console.h"
#include "diskspace.h"
#include "inifile.h"
#include "lettermemoryfile.h"
#include "plattwarterror.h"
#include "sysfsblockdevices.h"
#include "volumeserial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr std::chrono::seconds measuringDeadline{3};

// The package's state folder (systemd's StateDirectory=plattwart), where the memory lives when the
// configuration's folder may not be written.
const QString stateFolder = QStringLiteral("/var/lib/plattwart");

// Asks for cached attributes only and triggers no automount. A mount point that cannot be looked at
// still counts as a directory; only one that is plainly something else, a bind-mounted file, does not.
bool isDirectoryMountPoint(const QByteArray &path)
{
    struct statx info {};
    // AT_SYMLINK_NOFOLLOW looks at the mount point itself and not at where a link there leads;
    // only the file type is asked for.
    if (statx(AT_FDCWD, path.constData(), AT_NO_AUTOMOUNT | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
              STATX_TYPE, &info) != 0)
        return true;
    return S_ISDIR(info.stx_mode);
}

PinLines readPins(const QString &pinFile)
{
    // Without a pin file there are no pins and no problems to report.
    if (pinFile.isEmpty())
        return {};
    return readPinLines(IniFile(pinFile).entries(QStringLiteral("Laufwerke")));
}

void reportWithoutLetter(const QStringList &mountPoints)
{
    if (!mountPoints.isEmpty()) {
        console::writeErrorLine(QStringLiteral("plattwart: Kein Laufwerksbuchstabe mehr frei für: ")
                                + mountPoints.join(QStringLiteral(", ")));
    }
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
    // The cache is emptied before the checks run, because they probe through it; a device that was
    // mounted again with another file system is then probed anew and not answered from the last
    // refresh.
    m_volumeIds.clear();
    const DriveChecks checks{
        [&blockDevices](const MountEntry &mount, const QList<MountEntry> &mounts) {
            return blockDevices.isRemovable(mount, mounts);
        },
        isDirectoryMountPoint,
        [this](const MountEntry &mount) { return volumeId(mount.source).id; },
    };
    // A default Reading holds an empty memory and no problem, so a platform without a memory path
    // reports nothing about it.
    LetterMemoryFile::Reading memory;
    if (!m_paths.letterMemory.isEmpty())
        memory = LetterMemoryFile(m_paths.letterMemory).read();
    m_memoryProblem = memory.problem;
    // Kept as the base for keepLetters, which uses it to tell what another run wrote in the
    // meantime.
    m_memoryRead = memory.memory;
    const PinLines pins = readPins(m_paths.pinFile);
    m_pinLineProblems = pins.problems;
    // Today's date decides which remembered letters are still held during this survey.
    m_map = DriveMap::fromMounts(readMountInfo(m_paths.mountInfo), checks, pins.pins, memory.memory,
                                 QDate::currentDate());
    reportWithoutLetter(withoutLetter());
}

int LinuxDrivePlatform::driveType(QChar letter) const
{
    const MountedDrive *drive = m_map.drive(letter);
    // A letter without a drive answers NoRootDirectory.
    return drive ? drive->type : DriveType::NoRootDirectory;
}

DiskSpace LinuxDrivePlatform::diskSpace(QChar letter) const
{
    const MountedDrive *drive = m_map.drive(letter);
    if (!drive)
        return {};
    // By the mount table's bytes: a mount point that is no valid UTF-8 has no text that names it.
    DiskSpace space = m_meter.measure(drive->mount.mountPointBytes);
    // The failure is prefixed with the mount point's text in German quotation marks, for example
    // „/mnt/data“ followed by the meter's message.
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
    // Only block devices are probed; network shares and RAM disks get their file system type with
    // an empty label and serial.
    if (drive->mount.source.startsWith(QStringLiteral("/dev/"))) {
        const BlockVolumeId &id = volumeId(drive->mount.source);
        data.label = id.label;
        data.serial = serialFromVolumeId(id.id);
    }
    return data;
}

QStringList LinuxDrivePlatform::settingProblems() const
{
    // Problems from the pin file's lines come first, then those the map finds among the pins.
    return m_pinLineProblems + m_map.pinProblems();
}

void LinuxDrivePlatform::keepLetters()
{
    // Without a memory path the letters follow position alone and nothing is kept.
    if (m_paths.letterMemory.isEmpty())
        return;
    const LetterMemoryFile file(m_paths.letterMemory);
    // The warning comes before the write, because the memory written is built from today's drives.
    if (!m_memoryProblem.isEmpty()) {
        console::writeErrorLine(QStringLiteral("plattwart: Die Datei „%1“ %2; die Laufwerksbuchstaben werden aus "
                                               "den heutigen Laufwerken neu angelegt.")
                                    .arg(QDir::toNativeSeparators(file.path()), m_memoryProblem));
    }
    try {
        file.write(m_map.memory(), m_memoryRead, QDate::currentDate());
        // Cleared after a successful write, so that a second call without a refresh does not warn
        // again.
        m_memoryProblem.clear();
    } catch (const PlattwartError &error) {
        // A failed write is reported, and the survey goes on.
        console::writeErrorLine(QStringLiteral("plattwart: ") + error.message());
    }
}

QStringList LinuxDrivePlatform::withoutLetter() const
{
    QStringList mountPoints;
    for (const MountedDrive &drive : m_map.withoutLetter())
        mountPoints.append(drive.mount.mountPoint);
    return mountPoints;
}

const BlockVolumeId &LinuxDrivePlatform::volumeId(const QString &device) const
{
    auto known = m_volumeIds.find(device);
    // The first request for a device since the last refresh probes it; later ones take the cached
    // result.
    if (known == m_volumeIds.end())
        known = m_volumeIds.insert(device, probeBlockVolume(device, m_paths.diskLinks));
    return *known;
}

std::unique_ptr<DrivePlatform> createSystemDrivePlatform()
{
    const QString folder = QFileInfo(configuration::iniPath()).absolutePath();
    LinuxDrivePaths paths;
    paths.pinFile = configuration::pinFilePath();
    // An existing memory file beside the configuration or in the state folder is kept; otherwise
    // the file goes beside the configuration when that folder may be written.
    paths.letterMemory = LetterMemoryFile::locate(folder, stateFolder);
    return std::make_unique<LinuxDrivePlatform>(paths);
}
