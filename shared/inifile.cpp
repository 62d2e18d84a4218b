#include "inifile.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Drops blanks and tabs at both ends (QString::trimmed would drop other white space as well).
QString trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Files without a byte order mark are 8-bit text: UTF-8, or Latin-1 where the bytes are no valid UTF-8
// (an INI file saved in a Western Windows code page keeps its umlauts).
QString decode(const QByteArray &bytes)
{
    static const QByteArray utf8Bom("\xEF\xBB\xBF");
    static const QByteArray utf16LeBom("\xFF\xFE");
    if (bytes.startsWith(utf16LeBom)) {
        QStringDecoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::Default);
        return utf16(bytes.sliced(utf16LeBom.size()));
    }
    const QByteArray body = bytes.startsWith(utf8Bom) ? bytes.sliced(utf8Bom.size()) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(body);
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

// The name of a section header line "[name]", or nothing when the line is none.
std::optional<QString> sectionName(const QString &line)
{
    if (!line.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimBlanks(QStringView(line).mid(1, close - 1));
}

// A value as the profile functions return it: ends at a NUL, trimmed, one pair of enclosing quotes
// removed, at most maxValueLength characters.
QString cleanValue(QStringView raw)
{
    const qsizetype nul = raw.indexOf(QChar(0));
    QString value = trimBlanks(nul < 0 ? raw : raw.first(nul));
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
// first section and lines of a repeated section belong to none.
void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    for (const QStringView rawLine : splitLines(text)) {
        const QString line = trimBlanks(rawLine);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (const std::optional<QString> name = sectionName(line)) {
            if (findSection(*name)) {
                current = nullptr;
            } else {
                m_sections.append(Section{*name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        Entry entry;
        entry.name = trimBlanks(QStringView(line).first(equals < 0 ? line.size() : equals));
        if (equals >= 0)
            entry.value = cleanValue(QStringView(line).sliced(equals + 1));
        const bool known = std::any_of(current->entries.cbegin(), current->entries.cend(),
                                       [&](const Entry &e) { return sameName(e.name, entry.name); });
        if (!known)
            current->entries.append(entry);
    }
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *found = findSection(section);
    if (!found)
        return defaultValue;
    for (const Entry &entry : found->entries) {
        if (sameName(entry.name, key))
            return entry.value.value_or(defaultValue);
    }
    return defaultValue;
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

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}
