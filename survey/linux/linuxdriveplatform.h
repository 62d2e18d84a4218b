#pragma once

#include "blockvolumeid.h"
#include "driveplatform.h"
#include "drivemap.h"
#include "spacemeter.h"

#include <QHash>
#include <QString>

// Where the Linux drive platform reads the machine's state; tests point these at fixtures.
struct LinuxDrivePaths
{
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysfsRoot = QStringLiteral("/sys");
    QString diskLinks = QStringLiteral("/dev/disk");
    QString pinFile;      // "laufwerke.ini"; empty for none
    QString letterMemory; // "laufwerke.state"; empty for letters by position alone
};

// Drive letters C to Z on Linux: the mounts of the kernel's mount table, classified without touching the
// mounted file systems; only measuring a drive calls into it, and gives up after a few seconds. Letters
// stay with their file systems through the letter memory, which only keepLetters() writes.
class LinuxDrivePlatform : public DrivePlatform
{
public:
    explicit LinuxDrivePlatform(LinuxDrivePaths paths = {});

    // Names the file systems left without a letter on standard error.
    void refresh() override;
    int driveType(QChar letter) const override;
    DiskSpace diskSpace(QChar letter) const override;
    VolumeData volumeData(QChar letter) const override;
    QStringList settingProblems() const override;
    // Writes the letter memory; a memory that was missing or damaged is named on standard error as it is
    // made anew, and a file that cannot be written likewise, without ending the run.
    void keepLetters() override;
    QStringList withoutLetter() const override;

    // The letters as the latest refresh found them.
    const DriveMap &driveMap() const { return m_map; }

private:
    // Label and UUID of a block device, probed once per refresh.
    const BlockVolumeId &volumeId(const QString &device) const;

    LinuxDrivePaths m_paths;
    DriveMap m_map;
    QStringList m_pinLineProblems;
    SpaceMeter m_meter;
    QString m_memoryProblem;
    LetterMemory m_memoryRead;      // as refresh() read it, to tell what another run wrote since
    mutable QHash<QString, BlockVolumeId> m_volumeIds;
};
