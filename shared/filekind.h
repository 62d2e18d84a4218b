#pragma once

#include <QString>
#include <optional>

// What lies at a path, without following a symbolic link at its end.
namespace filekind {

// Nothing when nothing lies there, an empty text for a regular file, else what lies there in German
// ("ein Ordner", "ein Gerät").
std::optional<QString> at(const QString &path);

} // namespace filekind
