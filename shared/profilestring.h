#pragma once

#include <QString>

// One value of an INI file as the platform's own profile reader gives it.
namespace profilestring {

// Key in section of the INI file at path, at most 2047 characters; defaultValue when the file, the
// section or the key is missing.
QString read(const QString &path, const QString &section, const QString &key, const QString &defaultValue);

} // namespace profilestring
