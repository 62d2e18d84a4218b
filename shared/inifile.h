#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Reads an INI file the way the Windows profile functions do: first matching section and key win,
// names match without regard to case, values are trimmed and lose one pair of enclosing quotes.
// Never writes.
class IniFile
{
public:
    static constexpr int maxValueLength = 2047;

    // Parses the file at path; a missing or unreadable file reads as an empty one.
    explicit IniFile(const QString &path);
    static IniFile fromBytes(const QByteArray &contents);

    // The value of key in section, cut to maxValueLength; defaultValue when the section or key is missing.
    QString value(const QString &section, const QString &key, const QString &defaultValue) const;

    // The key=value lines of the first section of that name, in file order (first of each key only).
    QList<std::pair<QString, QString>> entries(const QString &section) const;

private:
    IniFile() = default;
    // ... parsed lines, owned by the implementation
};
