#pragma once

#include "filecounts.h"
#include "volumesource.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

// Drive type codes as Windows' GetDriveTypeA reports them for the root of a drive letter.
namespace DriveType {
enum : int {
    Unknown = 0,
    NoRootDirectory = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};
}

// Capacity and free bytes of a drive; both -1 when the query failed.
struct DiskSpace
{
    qint64 capacity = -1;
    qint64 free = -1;
    // Why the query failed, as a German clause that follows the drive's name; empty when it answered.
    QString failure;
    // The file counts; none where the file system sets no limit to them.
    std::optional<FileCounts> files;

    bool failed() const { return capacity < 0 || free < 0; }
};

// What the drive survey asks of the platform about the drive letters C to Z.
class DrivePlatform : public VolumeSource
{
public:
    // Takes a new look at the machine's drives; the other calls answer from that look.
    virtual void refresh() = 0;
    // The drive type code of the upper-case letter, one of DriveType (or another value for none).
    virtual int driveType(QChar letter) const = 0;
    // Capacity and the free bytes available to the calling user of the drive with the upper-case letter.
    virtual DiskSpace diskSpace(QChar letter) const = 0;
    // What the latest refresh could not follow in the platform's own settings (on Linux the lines of
    // "laufwerke.ini"), each a German sentence that names the line; empty when all is well.
    virtual QStringList settingProblems() const = 0;
    // Keeps the letters of the latest refresh for later runs, where the platform hands letters out itself;
    // only the recording run calls it, a window never.
    virtual void keepLetters() {}
    // The file systems that the latest refresh found no letter left for, by their mount points.
    virtual QStringList withoutLetter() const { return {}; }
};

// The drive platform of the running system.
std::unique_ptr<DrivePlatform> createSystemDrivePlatform();
