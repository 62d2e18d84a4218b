#pragma once

#include <QByteArray>
#include <QString>

// Files replaced in one step: a temporary file beside the file is renamed over it, so that a reader sees
// the old file or the new one, never half of one. A symbolic link is followed to the file it names and
// stays a link.
namespace filereplacement {

// Where a name leads after all its symbolic links, and what lies there.
struct Target
{
    QString path;       // the name itself where it is no link
    bool exists = false;
    // Empty for a regular file or nothing at all, else what lies there in German ("ein Ordner", "ein Gerät").
    QString otherKind;
};

// A loop of links, or more than 40 links in a row as the kernel allows, is no regular file either.
Target target(const QString &path);

// Writes bytes in one step to path, a regular file or a name not taken (a Target's path); false with
// error set when that fails, and then the old file is left as it was.
bool replace(const QString &path, const QByteArray &bytes, QString &error);

} // namespace filereplacement
