/*
 * Reads the pin lines of laufwerke.ini and gives the mounted drives their letters.
 * LetterAssignment works on the caller's drive list in place. run applies four passes in a fixed
 * order: root to C, then pins, then remembered letters, then new letters. Each pass only touches
 * drives still without a letter and, through m_given, sees the letters taken before it. keptMemory
 * and unrecordedPins read the result afterwards.
 */
#include "letterassignment.h"

#include "driveplatform.h"

#include <QDir>
#include <QHash>
#include <algorithm>

namespace {

const QString rootPath = QStringLiteral("/");

// A line of "laufwerke.ini" that is not followed, and why.
QString pinFileProblem(const QString &line, const QString &reason)
{
    return QStringLiteral("„laufwerke.ini“: Die Zeile „%1“ wird übergangen: %2.").arg(line, reason);
}

} // namespace

PinLines readPinLines(const QList<std::pair<QString, QString>> &entries)
{
    PinLines read;
    QMap<QChar, QString> lineOfLetter;
    for (const auto &[key, value] : entries) {
        const QString line = key + QLatin1Char('=') + value;
        const QString letter = key.trimmed().toUpper();
        QString problem;
        // The checks run in order and only the first failing one is reported, so a line names one
        // problem.
        if (letter == QLatin1String("C"))
            problem = QStringLiteral("C: ist immer „/“ und lässt sich nicht festlegen");
        else if (letter.size() != 1 || letter[0] < QLatin1Char('D') || letter[0] > QLatin1Char('Z'))
            problem = QStringLiteral("vor dem „=“ steht ein Laufwerksbuchstabe von D bis Z ohne Doppelpunkt, "
                                     "etwa „D=/srv/daten“");
        else if (!value.startsWith(QLatin1Char('/')))
            problem = QStringLiteral("nach dem „=“ steht der Einhängepunkt als absoluter Pfad, etwa „/srv/daten“");
        else if (lineOfLetter.contains(letter[0]))
            problem = QStringLiteral("%1: ist schon mit der Zeile „%2“ festgelegt").arg(letter, lineOfLetter[letter[0]]);
        if (!problem.isEmpty()) {
            read.problems << pinFileProblem(line, problem);
            continue;
        }
        lineOfLetter.insert(letter[0], line);
        // cleanPath makes "/srv/daten/" match a mount point "/srv/daten".
        read.pins.insert(letter[0], QDir::cleanPath(value));
    }
    return read;
}

LetterAssignment::LetterAssignment(QList<MountedDrive> &drives, const DrivePins &pins, const LetterMemory &memory,
                                   QDate today)
    : m_drives(drives)
    , m_pins(pins)
    , m_remembered(memory.letters())
    , m_held(memory.heldOn(today))
{
    // m_seen holds the identity of every drive mounted now, which decides whether the owner of a
    // held letter is away.
    for (const MountedDrive &drive : drives)
        m_seen.insert(drive.identity);
}

void LetterAssignment::run()
{
    giveRoot();
    givePinned();
    giveRemembered();
    giveNew();
}

LetterMemory LetterAssignment::keptMemory(QDate today) const
{
    LetterMemory kept;
    for (const MountedDrive &drive : m_drives) {
        // C is left out because it always belongs to "/".
        if (!drive.letter.isNull() && drive.letter != QLatin1Char('C'))
            kept.remember(drive.letter, drive.identity, today);
    }
    for (auto held = m_held.begin(); held != m_held.end(); ++held) {
        // A file system that is away keeps its letter and its old date, unless that letter was
        // given today.
        if (!isTakenToday(held.key()) && !m_seen.contains(held->identity))
            kept.remember(held.key(), held->identity, held->lastSeen);
    }
    return kept;
}

void LetterAssignment::give(MountedDrive &drive, QChar letter)
{
    drive.letter = letter;
    m_given.insert(letter);
}

void LetterAssignment::giveRoot()
{
    for (MountedDrive &drive : m_drives) {
        if (drive.mount.mountPoint == rootPath)
            give(drive, QLatin1Char('C'));
    }
}

void LetterAssignment::givePinned()
{
    for (auto pin = m_pins.begin(); pin != m_pins.end(); ++pin) {
        for (MountedDrive &drive : m_drives) {
            // Only a drive still without a letter can take a pin, and only the first such drive at
            // that mount point does.
            if (drive.letter.isNull() && drive.mount.mountPoint == pin.value()) {
                give(drive, pin.key());
                break;
            }
        }
    }
}

// A file system that is back takes its letter again, however long it was away, unless another took
// the letter after it had been freed (then the memory no longer names it).
void LetterAssignment::giveRemembered()
{
    QHash<QString, QChar> letterOf;
    for (auto remembered = m_remembered.begin(); remembered != m_remembered.end(); ++remembered)
        letterOf.insert(remembered->identity, remembered.key());
    for (MountedDrive &drive : m_drives) {
        const QChar letter = letterOf.value(drive.identity);
        // The remembered letter is skipped when the root or a pin already took it today.
        if (drive.letter.isNull() && !letter.isNull() && !isTakenToday(letter))
            give(drive, letter);
    }
}

// A letter is free when nothing took it today and no file system that is away still holds it.
bool LetterAssignment::isFree(QChar letter) const
{
    const auto held = m_held.constFind(letter);
    // A held letter whose owner is mounted now does not block it.
    return !isTakenToday(letter) && (held == m_held.constEnd() || m_seen.contains(held->identity));
}

void LetterAssignment::giveNew()
{
    char next = 'D';
    for (MountedDrive &drive : m_drives) {
        if (!drive.letter.isNull())
            continue;
        // next never goes back, because every letter below it was either not free or has just been
        // given, so each letter is tested once. Example: with D taken today and E held by an
        // absent file system, the first new drive gets F.
        while (next <= 'Z' && !isFree(QLatin1Char(next)))
            ++next;
        // Once past Z, the remaining drives keep a null letter and end up in withoutLetter.
        if (next > 'Z')
            return;
        give(drive, QLatin1Char(next++));
    }
}

QStringList LetterAssignment::unrecordedPins(const DrivePins &pins, const QList<MountedDrive> &drives)
{
    QStringList problems;
    for (auto pin = pins.begin(); pin != pins.end(); ++pin) {
        const QString lead = QStringLiteral("„laufwerke.ini“: Zur Zeile „%1=%2“: ").arg(pin.key(), pin.value());
        auto drive = std::find_if(drives.begin(), drives.end(),
                                  [&pin](const MountedDrive &d) { return d.letter == pin.key(); });
        // A pin with no drive at its letter is reported, and so is a pin whose drive is a RAM
        // disk.
        if (drive == drives.end())
            problems << lead + QStringLiteral("Unter „%1“ ist kein weiteres Laufwerk eingehängt; %2: bleibt leer.")
                                   .arg(pin.value(), pin.key());
        else if (drive->type == DriveType::RamDisk)
            problems << lead + QStringLiteral("„%1“ ist eine RAM-Disk (%2), deren Inhalt ein Neustart löscht; "
                                              "aufgezeichnet werden nur Festplatten.")
                                   .arg(pin.value(), drive->mount.fsType);
    }
    return problems;
}

