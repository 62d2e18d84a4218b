#pragma once

#include "driveplatform.h"
#include "drivemap.h"
#include "spacemeter.h"

#include <QString>

// Where the Linux drive platform reads the machine's state; tests point these at fixtures.
struct LinuxDrivePaths
{
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString sysfsRoot = QStringLiteral("/sys");
    QString diskLinks = QStringLiteral("/dev/disk");
    QString pinFile; // "laufwerke.ini"; empty for none
};

// Drive letters C to Z on Linux: the mounts of the kernel's mount table, classified without touching the
// mounted file systems; only measuring a drive calls into it, and gives up after a few seconds.
class LinuxDrivePlatform : public DrivePlatform
{
public:
    explicit LinuxDrivePlatform(LinuxDrivePaths paths = {});

    void refresh() override;
    int driveType(QChar letter) const override;
    DiskSpace diskSpace(QChar letter) const override;
    VolumeData volumeData(QChar letter) const override;
    QStringList settingProblems() const override;

    // The letters as the latest refresh found them.
    const DriveMap &driveMap() const { return m_map; }

private:
    LinuxDrivePaths m_paths;
    DriveMap m_map;
    QStringList m_pinLineProblems;
    SpaceMeter m_meter;
};
