#pragma once

#include "mounttable.h"

#include <QList>
#include <QString>

// Finds out from the kernel's sysfs tree whether a mounted block device lies on removable media.
class SysfsBlockDevices
{
public:
    explicit SysfsBlockDevices(const QString &sysfsRoot = QStringLiteral("/sys"));

    // Whether the whole disk beneath the mount's device carries the removable-media flag: a partition's
    // parent disk, for device-mapper devices the devices they are built on, for loop devices the disk
    // that holds the backing file (found through the mounts).
    bool isRemovable(const MountEntry &mount, const QList<MountEntry> &mounts) const;

private:
    QString deviceDirectory(const MountEntry &mount) const;
    QString deviceMapperDirectory(const QString &name) const;
    bool isRemovableDevice(const QString &deviceDirectory, const QList<MountEntry> &mounts, int depth) const;
    bool isRemovableLoopBacking(const QString &backingFile, const QList<MountEntry> &mounts, int depth) const;

    QString m_root;
};
