#pragma once

#include "driveplatform.h"
#include "timedspacequery.h"

// Drive letters C to Z as Windows itself reports them for each letter's root ("C:\"): the kind from
// GetDriveTypeA, label, serial and file system from GetVolumeInformationA, capacity and the free space
// available to the caller from GetDiskFreeSpaceExA. Windows keeps the letters; nothing is stored.
class WindowsDrivePlatform : public DrivePlatform
{
public:
    WindowsDrivePlatform();

    // Windows answers each call afresh; there is nothing to look at in advance.
    void refresh() override {}
    int driveType(QChar letter) const override;
    DiskSpace diskSpace(QChar letter) const override;
    VolumeData volumeData(QChar letter) const override;
    QStringList settingProblems() const override { return {}; }

private:
    TimedSpaceQuery m_space;
};
