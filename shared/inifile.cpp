#include "inifile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Blank, tab, vertical tab, form feed and Ctrl-Z (the old end-of-file mark of DOS).
bool isWhiteSpace(QChar c)
{
    const char16_t code = c.unicode();
    return code == u' ' || code == u'\t' || code == u'\v' || code == u'\f' || code == 0x1A;
}

QStringView trimWhiteSpace(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isWhiteSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// Names match without regard to case: they are compared, and looked up, case-folded.
QString nameKey(QStringView name)
{
    return name.toString().toCaseFolded();
}

// Windows-1252 differs from Latin-1 in 0x80 to 0x9F; its five unassigned bytes stay the control codes.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = uchar(bytes[i]);
        text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

QString fromUtf16(QStringConverter::Encoding encoding, const QByteArray &body)
{
    QStringDecoder utf16(encoding, QStringConverter::Flag::Default);
    return utf16(body);
}

// A byte order mark tells UTF-8 or UTF-16; without one the text is UTF-8, or Windows-1252 where the bytes
// are no valid UTF-8 (an INI file saved in a Western Windows code page keeps its umlauts and its €).
QString decode(const QByteArray &bytes)
{
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    static const QByteArray utf16LeBom("\xFF\xFE");
    static const QByteArray utf16BeBom("\xFE\xFF");
    if (bytes.startsWith(utf16LeBom))
        return fromUtf16(QStringConverter::Utf16LE, bytes.sliced(utf16LeBom.size()));
    if (bytes.startsWith(utf16BeBom))
        return fromUtf16(QStringConverter::Utf16BE, bytes.sliced(utf16BeBom.size()));
    const QByteArray body = bytes.startsWith(utf8Bom) ? bytes.sliced(utf8Bom.size()) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(body);
}

// Lines end at LF, CRLF or a lone CR.
QList<QStringView> splitLines(const QString &text)
{
    QList<QStringView> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(all.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < all.size() && all.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < all.size())
        lines.append(all.mid(start));
    return lines;
}

// A line as the profile functions see it: trimmed first, then ending at its first NUL.
QStringView significantPart(QStringView rawLine)
{
    const QStringView line = trimWhiteSpace(rawLine);
    const qsizetype nul = line.indexOf(QChar(0));
    return nul < 0 ? line : line.first(nul);
}

// The name of a section header line "[name]", which ends at the line's last ']'; nothing when the line
// is no header.
std::optional<QString> sectionName(QStringView line)
{
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimWhiteSpace(line.sliced(1, close - 1)).toString();
}

// A value as the profile functions return it: trimmed, one pair of enclosing quotes removed, at most
// maxValueLength characters.
QString cleanValue(QStringView raw)
{
    QString value = trimWhiteSpace(raw).toString();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    if (value.size() > IniFile::maxValueLength) {
        qsizetype length = IniFile::maxValueLength;
        // Never leave half of a surrogate pair at the end.
        if (value.at(length - 1).isHighSurrogate())
            --length;
        value.truncate(length);
    }
    return value;
}

} // namespace

IniFile::IniFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        parse(decode(file.readAll()));
}

IniFile IniFile::fromBytes(const QByteArray &contents)
{
    IniFile ini;
    ini.parse(decode(contents));
    return ini;
}

// Keeps only the first section of each name and the first line of each key in it; lines before the
// first section and lines of a repeated section belong to none. Names are looked up by hash, so a file
// of many keys reads in linear time.
void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    for (const QStringView rawLine : splitLines(text)) {
        const QStringView line = significantPart(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (const std::optional<QString> name = sectionName(line)) {
            current = addSection(*name);
            continue;
        }
        if (current)
            addEntry(*current, line);
    }
}

IniFile::Section *IniFile::addSection(const QString &name)
{
    const QString key = nameKey(name);
    if (m_sectionIndex.contains(key))
        return nullptr;
    m_sectionIndex.insert(key, m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return &m_sections.last();
}

void IniFile::addEntry(Section &section, QStringView line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    Entry entry;
    entry.name = trimWhiteSpace(line.first(equals < 0 ? line.size() : equals)).toString();
    const QString key = nameKey(entry.name);
    if (section.index.contains(key))
        return;
    if (equals >= 0)
        entry.value = cleanValue(line.sliced(equals + 1));
    section.index.insert(key, section.entries.size());
    section.entries.append(entry);
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto found = m_sectionIndex.constFind(nameKey(name));
    return found == m_sectionIndex.cend() ? nullptr : &m_sections[*found];
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *found = findSection(section);
    if (!found)
        return defaultValue;
    const auto entry = found->index.constFind(nameKey(key));
    if (entry == found->index.cend())
        return defaultValue;
    return found->entries[*entry].value.value_or(defaultValue);
}

QList<std::pair<QString, QString>> IniFile::entries(const QString &section) const
{
    QList<std::pair<QString, QString>> result;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (entry.value)
                result.append({entry.name, *entry.value});
        }
    }
    return result;
}

QStringList IniFile::linesWithoutValue(const QString &section) const
{
    QStringList lines;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (!entry.value)
                lines.append(entry.name);
        }
    }
    return lines;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}
