#pragma once

#include <QString>
#include <optional>

// What lies at a path, without following a symbolic link at its end.
namespace filekind {

// Nothing when nothing lies there, an empty text for a regular file, else what lies there in German
// ("ein Ordner", "ein Gerät").
std::optional<QString> at(const QString &path);

// The name (else the number) of the user who owns the symbolic link at path, where that is neither the
// calling user nor root; empty otherwise, and for anything that is no link.
QString foreignLinkOwner(const QString &path);

} // namespace filekind
