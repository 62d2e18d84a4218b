#pragma once

#include <QByteArray>
#include <QString>

// Files replaced in one step: a temporary file beside the file is renamed over it, so that a reader sees
// the old file or the new one, never half of one. A symbolic link is followed to the file it names and
// stays a link, unless another user owns it.
namespace filereplacement {

// Where a name leads after all its symbolic links, and what lies there.
struct Target
{
    QString path;       // the name itself where it is no link
    bool exists = false;
    // Empty for a regular file or nothing at all, else what lies there in German ("ein Ordner", "ein Gerät").
    QString otherKind;
    // The path is a link of another user's, in the name's place or in a folder's on the way, not followed.
    bool foreignLink = false;
};

// A loop of links, or more than 40 links in a row as the kernel allows, is no regular file either. On Linux
// a link that neither the caller nor root owns is not followed, wherever it stands in the path (the kernel's
// protected-symlinks rule, also outside sticky folders): whoever owns a folder cannot lead a program run by
// another user, root above all, to replace a file of that user's elsewhere. Such a link is the Target.
Target target(const QString &path);

// Writes bytes in one step to path, a regular file or a name not taken (a Target's path); false with
// error set to a German reason ("auf dem Datenträger ist kein Platz mehr frei") when any step fails,
// writing and closing included, and then the old file is left as it was. The new file keeps the old
// one's permissions.
bool replace(const QString &path, const QByteArray &bytes, QString &error);

} // namespace filereplacement
