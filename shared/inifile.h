#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Reads an INI file the way the Windows profile functions do: first matching section and key win,
// names match without regard to case, lines and values are trimmed of white space (blank, tab, vertical
// tab, form feed, Ctrl-Z), a line ends at a NUL, values lose one pair of enclosing quotes. UTF-8 and
// UTF-16 (either byte order) by their byte order mark, UTF-8 or else Windows-1252 without one.
// Never writes.
class IniFile
{
public:
    static constexpr int maxValueLength = 2047;

    // Parses the file at path; a missing or unreadable file reads as an empty one.
    explicit IniFile(const QString &path);
    static IniFile fromBytes(const QByteArray &contents);

    // The value of key in section, cut to maxValueLength; defaultValue when the section or key is missing
    // or when the key's line has no '='.
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;

    // The key=value lines of the first section of that name, in file order (first of each key only).
    // A key whose first line has no '=' is left out, as value() gives its default.
    QList<std::pair<QString, QString>> entries(const QString &section) const;

    // The lines of the first section of that name that are no comment and hold no '=', trimmed, in file
    // order (first of each text only): what a reader that follows key=value lines alone cannot follow.
    QStringList linesWithoutValue(const QString &section) const;

    // The names of the sections as written, in file order (first of each name only).
    QStringList sectionNames() const;

private:
    // A key line; value is empty when the line has no '='.
    struct Entry
    {
        QString name;
        std::optional<QString> value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // case-folded name -> position in entries
    };

    IniFile() = default;
    void parse(const QString &text);
    // The new section of that name; nullptr when the file had one of that name before.
    Section *addSection(const QString &name);
    // Adds the key line unless the section holds the key already.
    static void addEntry(Section &section, QStringView line);
    const Section *findSection(const QString &name) const;

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // case-folded name -> position in m_sections
};
