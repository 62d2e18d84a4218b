#pragma once

#include "lettermemory.h"
#include "mounttable.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

// A mounted file system that has become a drive letter (or found none left).
struct MountedDrive
{
    QChar letter;
    int type = 0; // DriveType code
    MountEntry mount;
    // What the letter memory knows the file system by: "uuid:<file-system UUID>", "share:<source>" for a
    // network share, else "path:<mount point>".
    QString identity;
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

// What the drive map asks of the machine beyond its mount table.
struct DriveChecks
{
    // Whether the whole disk beneath a mount is removable media (the visible mounts are given to follow
    // loop devices to their backing file).
    std::function<bool(const MountEntry &mount, const QList<MountEntry> &mounts)> isRemovable;
    // Whether a mount point of a local file system is a directory (bind mounts of single files are not).
    std::function<bool(const QString &mountPoint)> isDirectory;
    // The file-system UUID of a mount's block device; empty where none is known.
    std::function<QString(const MountEntry &mount)> fileSystemUuid;
};

// The drive letters C to Z of a machine, worked out from its mount table, its pins and the letters that
// earlier recording runs remembered: '/' is C:, a pinned mount point takes its letter, a remembered file
// system keeps its letter, and a new one takes the lowest letter that nothing pinned or remembered holds.
class DriveMap
{
public:
    DriveMap() = default;

    static DriveMap fromMounts(const QList<MountEntry> &table, const DriveChecks &checks, const DrivePins &pins,
                               const LetterMemory &memory, QDate today);

    // The drive of an upper-case letter; nullptr when the letter is not listed.
    const MountedDrive *drive(QChar letter) const;
    // The listed drives in letter order.
    const QList<MountedDrive> &drives() const { return m_drives; }
    // Pins that gave no drive one would record: a path where no drive is mounted, a RAM disk.
    const QStringList &pinProblems() const { return m_pinProblems; }
    // The drives that found no letter left, in the order they would have taken one.
    const QList<MountedDrive> &withoutLetter() const { return m_withoutLetter; }
    // The memory to keep after this survey: today's letters seen today, the others as they were.
    const LetterMemory &memory() const { return m_memory; }

private:
    QList<MountedDrive> m_drives;
    QStringList m_pinProblems;
    QList<MountedDrive> m_withoutLetter;
    LetterMemory m_memory;
};
