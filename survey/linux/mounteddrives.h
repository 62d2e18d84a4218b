#pragma once

#include "mounttable.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// A mounted file system that has become a drive letter (or found none left).
struct MountedDrive
{
    QChar letter;
    int type = 0; // DriveType code
    MountEntry mount;
    // What the letter memory knows the file system by: "uuid:<file-system UUID>", "share:<source>" for a
    // network share, else "path:<mount point>" ("bytes:<percent-encoded>" for one that is no UTF-8).
    QString identity;
};

// Letters given a mount point for good: upper-case letter D to Z -> mount point.
using DrivePins = QMap<QChar, QString>;

// What finding the drives asks of the machine beyond its mount table.
struct DriveChecks
{
    // Whether the whole disk beneath a mount is removable media (the visible mounts are given to follow
    // loop devices to their backing file).
    std::function<bool(const MountEntry &mount, const QList<MountEntry> &mounts)> isRemovable;
    // Whether a mount point (the kernel's bytes) of a local file system is a directory (bind mounts of
    // single files are not).
    std::function<bool(const QByteArray &mountPoint)> isDirectory;
    // The file-system UUID of a mount's block device; empty where none is known.
    std::function<QString(const MountEntry &mount)> fileSystemUuid;
};

// Which mounts of a machine's mount table are drives.
class MountedDrives
{
public:
    // The mounts that a path lookup reaches and that hold user data, each with its drive type and identity
    // and without a letter: one per shared space (a pinned ZFS dataset besides its pool), in the order in
    // which they take letters.
    static QList<MountedDrive> find(const QList<MountEntry> &table, const DriveChecks &checks,
                                    const DrivePins &pins);
};
