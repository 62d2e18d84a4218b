/*
 * Reads and writes the letter memory as text, one line per letter holding the letter, the day the
 * file system was last seen and its identity, and merges in what another run wrote at the same
 * time. fromText splits the text into lines, skips blank and '#' lines and hands each remaining
 * line to readLine, which keeps the first line of each letter and of each identity. toText writes
 * the header and then every entry, with identities encoded so that each is one field. mergeChanges
 * uses heldOn to take only letters still held, and forgetIdentity so that a file system it takes
 * sits under one letter.
 */
#include "lettermemory.h"

#include "mounttable.h"

#include <QSet>

namespace {

const QByteArray header = QByteArrayLiteral(
    "# Laufwerksbuchstaben, die plattwart vergeben hat: Buchstabe, Tag, an dem das Dateisystem zuletzt\n"
    "# eingehängt war, und seine Kennung (UUID, Netzfreigabe oder Einhängepunkt). Von plattwart gepflegt.\n");

bool isDriveLetter(const QByteArray &field)
{
    return field.size() == 1 && field[0] >= 'D' && field[0] <= 'Z';
}

// Blanks, control characters and the backslash as the kernel writes them in the mount table (\040), so
// that an identity is one field; decodeMountField reads them back.
QByteArray encodeField(const QString &text)
{
    QByteArray encoded;
    // Each UTF-8 byte is cast to unsigned so that bytes above 0x7f stay as they are, and only
    // blanks, control bytes, DEL and the backslash become three octal digits: a space (0x20)
    // becomes "\040" and a tab (0x09) becomes "\011".
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '\\')
            encoded += '\\' + QByteArray::number(byte, 8).rightJustified(3, '0');
        else
            encoded += c;
    }
    return encoded;
}

} // namespace

LetterMemory LetterMemory::fromText(const QByteArray &text, int &unreadableLines)
{
    LetterMemory memory;
    unreadableLines = 0;
    const QList<QByteArray> lines = text.split('\n');
    // Comment lines count here too, so a file holding only the header is sound, while one with no
    // non-blank line at all counts as one unreadable line.
    int lineCount = 0;
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        if (!line.isEmpty())
            ++lineCount;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A bad line is only counted; the lines after it are still read.
        if (!memory.readLine(line))
            ++unreadableLines;
    }
    // Every written file holds the comment at least: an empty one was cut short.
    if (lineCount == 0)
        unreadableLines = 1;
    return memory;
}

bool LetterMemory::readLine(const QByteArray &line)
{
    // The line is already trimmed, and blanks inside an identity are encoded, so a sound line has
    // exactly three fields; two spaces in a row give an empty field and a fourth field, and the
    // line is unreadable.
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 3 || !isDriveLetter(fields[0]))
        return false;
    const QChar letter = QLatin1Char(fields[0][0]);
    const QDate seen = QDate::fromString(QString::fromLatin1(fields[1]), Qt::ISODate);
    const QString identity = decodeMountField(fields[2]);
    // The first line of a letter wins; a later line for the same letter, or for an identity
    // already read, is counted as unreadable.
    if (!seen.isValid() || identity.isEmpty() || m_letters.contains(letter))
        return false;
    if (holdsIdentity(identity))
        return false;
    m_letters.insert(letter, RememberedLetter{identity, seen});
    return true;
}

bool LetterMemory::holdsIdentity(const QString &identity) const
{
    for (const RememberedLetter &remembered : m_letters) {
        if (remembered.identity == identity)
            return true;
    }
    return false;
}

QByteArray LetterMemory::toText() const
{
    QByteArray text = header;
    // QMap iterates in letter order, so the same memory always gives the same text.
    for (auto entry = m_letters.begin(); entry != m_letters.end(); ++entry) {
        text += QByteArray(1, char(entry.key().toLatin1())) + ' ' + entry->lastSeen.toString(Qt::ISODate).toLatin1()
            + ' ' + encodeField(entry->identity) + '\n';
    }
    return text;
}

void LetterMemory::remember(QChar letter, const QString &identity, QDate seen)
{
    // Replaces any entry of this letter, but leaves another letter that holds the same identity as
    // it is.
    m_letters.insert(letter, RememberedLetter{identity, seen});
}

void LetterMemory::mergeChanges(const LetterMemory &base, const LetterMemory &current, QDate today)
{
    const QMap<QChar, RememberedLetter> held = current.heldOn(today);
    for (auto entry = held.begin(); entry != held.end(); ++entry) {
        // An entry that the other run left as it was in base is not taken, so this memory's own
        // change to that letter stays.
        if (base.m_letters.value(entry.key()) == entry.value())
            continue;
        const auto own = m_letters.constFind(entry.key());
        // If this memory has E for uuid:x last seen on day 12 and current has E for uuid:x seen on
        // day 10, ours stays; had current seen it on day 14, current's entry would replace it.
        if (own != m_letters.constEnd() && own->identity == entry->identity && own->lastSeen >= entry->lastSeen)
            continue;
        // The identity is forgotten first, so the file system cannot keep an old letter beside the
        // new one; the insert then replaces whatever else held this letter.
        forgetIdentity(entry->identity);
        m_letters.insert(entry.key(), entry.value());
    }
}

void LetterMemory::forgetIdentity(const QString &identity)
{
    m_letters.removeIf(
        [&identity](QMap<QChar, RememberedLetter>::iterator entry) { return entry->identity == identity; });
}

QMap<QChar, RememberedLetter> LetterMemory::heldOn(QDate today) const
{
    QMap<QChar, RememberedLetter> held;
    for (auto entry = m_letters.begin(); entry != m_letters.end(); ++entry) {
        // A file system last seen 89 days before today is still held (89 < 90); one seen 90 days
        // before is dropped.
        if (entry->lastSeen.daysTo(today) < daysHeld)
            held.insert(entry.key(), entry.value());
    }
    return held;
}
