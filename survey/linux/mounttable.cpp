/*
 * Turns the text of /proc/self/mountinfo into MountEntry values and compares clean absolute paths.
 * parseMountInfo splits the text into lines, parseLine splits each line at blanks and decodes each
 * field after that split, and a line that fails any check is dropped without affecting the others.
 */
#include "mounttable.h"

#include <QFile>

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

bool parseDevice(const QByteArray &field, MountEntry &entry)
{
    // Needs exactly one colon: "8:1" gives major 8 and minor 1, and anything else fails the whole
    // line.
    const QList<QByteArray> parts = field.split(':');
    if (parts.size() != 2)
        return false;
    bool majorOk = false;
    bool minorOk = false;
    entry.major = parts[0].toUInt(&majorOk);
    entry.minor = parts[1].toUInt(&minorOk);
    return majorOk && minorOk;
}

// Fields: id parent major:minor root mount-point options [optional fields...] - type source super-options
bool parseLine(const QByteArray &line, MountEntry &entry)
{
    const QList<QByteArray> fields = line.split(' ');
    // The search starts at field 6, past the fixed fields, because any number of optional fields
    // may lie between the options and the lone dash; the dash must then be followed by both the
    // type and the source.
    const qsizetype separator = fields.indexOf(QByteArrayLiteral("-"), 6);
    if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
        return false;
    bool idOk = false;
    bool parentOk = false;
    entry.id = fields[0].toInt(&idOk);
    entry.parentId = fields[1].toInt(&parentOk);
    if (!idOk || !parentOk || !parseDevice(fields[2], entry))
        return false;
    entry.root = decodeMountField(fields[3]);
    entry.mountPointBytes = unescapeMountField(fields[4]);
    entry.mountPoint = QString::fromUtf8(entry.mountPointBytes);
    entry.fsType = decodeMountField(fields[separator + 1]);
    entry.source = decodeMountField(fields[separator + 2]);
    // Entries whose mount point is not absolute are dropped.
    return entry.mountPoint.startsWith(QLatin1Char('/'));
}

// A backslash and three octal digits of one byte's value, as the kernel writes it.
bool isEscape(const QByteArray &field, qsizetype at)
{
    // The first digit is limited to 0-3 so that the value fits in one byte (at most \377); a
    // backslash without such a run after it is copied as it is.
    return field[at] == '\\' && at + 3 < field.size() && field[at + 1] >= '0' && field[at + 1] <= '3'
        && isOctalDigit(field[at + 2]) && isOctalDigit(field[at + 3]);
}

} // namespace

QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (isEscape(field, i)) {
            // For example, \134 gives 1*64 + 3*8 + 4 = 92.
            decoded.append(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            decoded.append(field[i]);
        }
    }
    return decoded;
}

QString decodeMountField(const QByteArray &field)
{
    return QString::fromUtf8(unescapeMountField(field));
}

QList<MountEntry> parseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    for (const QByteArray &line : text.split('\n')) {
        MountEntry entry;
        if (parseLine(line.trimmed(), entry))
            entries.append(entry);
    }
    return entries;
}

QList<MountEntry> readMountInfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(file.readAll());
}

bool isPathBelow(const QString &path, const QString &directory)
{
    // Root needs its own case because appending a slash would give "//". "/media" is below "/",
    // but "/" itself is not. Elsewhere the added slash keeps "/mediax" from counting as below
    // "/media".
    if (directory == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    return path.startsWith(directory + QLatin1Char('/'));
}

bool isPathAtOrBelow(const QString &path, const QString &directory)
{
    return path == directory || isPathBelow(path, directory);
}
