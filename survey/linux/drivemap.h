#pragma once

#include "letterassignment.h"
#include "lettermemory.h"
#include "mounteddrives.h"
#include "mounttable.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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
