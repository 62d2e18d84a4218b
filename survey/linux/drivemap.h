#pragma once

#include "mounttable.h"

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// A mounted file system that has become a drive letter.
struct MountedDrive
{
    QChar letter;
    int type = 0; // DriveType code
    MountEntry mount;
};

// Letters given a mount point for good: upper-case letter D to Z -> mount point.
using DrivePins = QMap<QChar, QString>;

// The pins of the key=value lines of "laufwerke.ini", and a German sentence naming each line that gives
// none: keys that are no letter D to Z, values that are no absolute path, a letter's later lines.
struct PinLines
{
    DrivePins pins;
    QStringList problems;
};
PinLines readPinLines(const QList<std::pair<QString, QString>> &entries);

// The drive letters C to Z of a machine, worked out from its mount table alone.
class DriveMap
{
public:
    // Whether the whole disk beneath a mount is removable media (the visible mounts are given to follow
    // loop devices to their backing file).
    using RemovableCheck = std::function<bool(const MountEntry &mount, const QList<MountEntry> &mounts)>;
    // Whether a mount point of a local file system is a directory (bind mounts of single files are not).
    using DirectoryCheck = std::function<bool(const QString &mountPoint)>;

    DriveMap() = default;

    static DriveMap fromMounts(const QList<MountEntry> &table, const RemovableCheck &isRemovable,
                               const DirectoryCheck &isDirectory, const DrivePins &pins);

    // The drive of an upper-case letter; nullptr when the letter is not listed.
    const MountedDrive *drive(QChar letter) const;
    // The listed drives in letter order.
    const QList<MountedDrive> &drives() const { return m_drives; }
    // Pins that gave no drive one would record: a path where no drive is mounted, a RAM disk.
    const QStringList &pinProblems() const { return m_pinProblems; }

private:
    QList<MountedDrive> m_drives;
    QStringList m_pinProblems;
};
