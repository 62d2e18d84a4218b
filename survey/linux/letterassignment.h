#pragma once

#include "lettermemory.h"
#include "mounteddrives.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// The pins of the key=value lines of "laufwerke.ini", and a German sentence naming each line that gives
// none: keys that are no letter D to Z, values that are no absolute path, a letter's later lines.
struct PinLines
{
    DrivePins pins;
    QStringList problems;
};
PinLines readPinLines(const QList<std::pair<QString, QString>> &entries);

// Which letter each drive of one survey gets, in the order of precedence: '/' is C:, a pinned mount point
// takes its letter, a remembered file system keeps its letter, and a new one takes the lowest letter that
// nothing pinned or remembered holds.
class LetterAssignment
{
public:
    // drives in the order in which they take letters; run() writes their letters.
    LetterAssignment(QList<MountedDrive> &drives, const DrivePins &pins, const LetterMemory &memory, QDate today);

    void run();
    // Today's letters seen today, and the letters still held by file systems not seen today.
    LetterMemory keptMemory(QDate today) const;

    // The pins that give no drive the unattended run records: nothing mounted there, or a RAM disk.
    static QStringList unrecordedPins(const DrivePins &pins, const QList<MountedDrive> &drives);

private:
    bool isTakenToday(QChar letter) const { return m_given.contains(letter) || m_pins.contains(letter); }
    void give(MountedDrive &drive, QChar letter);
    void giveRoot();
    void givePinned();
    void giveRemembered();
    bool isFree(QChar letter) const;
    void giveNew();

    QList<MountedDrive> &m_drives;
    const DrivePins &m_pins;
    const QMap<QChar, RememberedLetter> &m_remembered;
    const QMap<QChar, RememberedLetter> m_held;
    QSet<QString> m_seen;
    QSet<QChar> m_given;
};
