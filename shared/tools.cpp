/*
 * Formats numbers as upper-case hexadecimal and volume serials, gives the machine name, writes
 * dates as DD.MM.YYYY and builds the #MM/DD/YYYY# literal from that text. It also trims a text to
 * a character count without splitting a user-perceived character.
 */
#include "tools.h"

#include "machinename.h"

#include <QTextBoundaryFinder>

namespace tools {

namespace {
constexpr char digits[] = "0123456789ABCDEF";
constexpr int computerNameLength = 128;
}

QString HexByte(quint8 value)
{
    // Example: 171 gives digits[10] and digits[11], "AB".
    const char text[] = {digits[value / 16], digits[value % 16]};
    return QString::fromLatin1(text, 2);
}

QString HexWord(quint16 value)
{
    return HexByte(quint8(value >> 8)) + HexByte(quint8(value & 0xFF));
}

QString HexLong(quint32 value)
{
    return HexWord(quint16(value >> 16)) + HexWord(quint16(value & 0xFFFF));
}

QString serialText(quint32 serial)
{
    // Example: 0x12345678 gives "12345678", then "1234-5678".
    return HexLong(serial).insert(4, QLatin1Char('-'));
}

std::optional<VolumeInfo> VolumeInfoText(QChar letter, const VolumeSource &source)
{
    const QChar upper = letter.toUpper();
    if (upper < QLatin1Char('A') || upper > QLatin1Char('Z'))
        return std::nullopt;
    const VolumeData data = source.volumeData(upper);
    return VolumeInfo{data.label, data.serial ? serialText(*data.serial) : QString(), data.fileSystem};
}

QString ComputerNameText()
{
    return LeftCharacters(machinename::query(computerNameLength), computerNameLength);
}

QString LeftCharacters(const QString &text, int count)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype characters = 0;
    // Each grapheme is added whole. With count 3 and "ab" followed by e plus a combining accent,
    // the sums run 1, 2, 4, so the cut stays at 2 and "ab" is returned.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        characters += QStringView(text).mid(cut, end - cut).toUcs4().size();
        if (characters > count)
            break;
        cut = end;
    }
    return text.left(cut);
}

QString shortDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString SqlDateFromText(const QString &text)
{
    // Positions 3-4 hold the month, 0-1 the day and 6-9 the year, so the text must be in
    // shortDateText's form.
    return QLatin1Char('#') + text.mid(3, 2) + QLatin1Char('/') + text.mid(0, 2) + QLatin1Char('/')
        + text.mid(6, 4) + QLatin1Char('#');
}

QString SqlDateLiteral(const QDate &date)
{
    return SqlDateFromText(shortDateText(date));
}

QString errorMessageText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace tools
