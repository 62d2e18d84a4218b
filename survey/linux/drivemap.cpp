/*
 * Builds a DriveMap in one pass. MountedDrives::find turns the mount table into drives, and
 * LetterAssignment sets their letters in place. The drives are then split into lettered ones,
 * sorted by letter, and those without a letter, kept in find's order. The kept memory and the pin
 * problems come from the finished assignment.
 */
#include "drivemap.h"

#include <algorithm>

DriveMap DriveMap::fromMounts(const QList<MountEntry> &table, const DriveChecks &checks, const DrivePins &pins,
                              const LetterMemory &memory, QDate today)
{
    QList<MountedDrive> drives = MountedDrives::find(table, checks, pins);
    LetterAssignment assignment(drives, pins, memory, today);
    assignment.run();

    DriveMap map;
    for (const MountedDrive &drive : std::as_const(drives))
        (drive.letter.isNull() ? map.m_withoutLetter : map.m_drives).append(drive);
    std::sort(map.m_drives.begin(), map.m_drives.end(),
              [](const MountedDrive &a, const MountedDrive &b) { return a.letter < b.letter; });
    map.m_memory = assignment.keptMemory(today);
    map.m_pinProblems = LetterAssignment::unrecordedPins(pins, map.m_drives);
    return map;
}

const MountedDrive *DriveMap::drive(QChar letter) const
{
    for (const MountedDrive &drive : m_drives) {
        if (drive.letter == letter)
            return &drive;
    }
    return nullptr;
}
