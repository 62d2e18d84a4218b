/*
 * Sends report bytes to standard output or into a file. Before a file is written,
 * filereplacement::target resolves where the path leads, and replaceableTarget turns any
 * destination that is not a regular file or a free name into a PlattwartError. The error names the
 * path and what was found.
 */
#include "reportoutput.h"

#include "filereplacement.h"
#include "plattwarterror.h"

#include <QDir>
#include <cstdio>

namespace reportoutput {

namespace {

filereplacement::Target replaceableTarget(const QString &path)
{
    const filereplacement::Target target = filereplacement::target(path);
    // An empty otherKind means a regular file or a free name; the resolved target goes back for
    // writing.
    if (target.otherKind.isEmpty())
        return target;
    // Another user's link is where the way stops, in the name's place or in a folder's.
    const QString way = target.foreignLink ? QStringLiteral("„%1“ führt über „%2“, und das ist %3")
                                           : QStringLiteral("„%1“ führt zu „%2“, und das ist %3");
    // When the path itself is the wrong kind, the message names only that path; otherwise it also
    // names where the path leads.
    const QString what = target.path == path
                             ? QStringLiteral("„%1“ ist %2").arg(QDir::toNativeSeparators(path), target.otherKind)
                             : way.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target.path),
                                       target.otherKind);
    throw PlattwartError(QStringLiteral("Die Ausgabe geht nur in eine gewöhnliche Datei oder unter einen neuen "
                                        "Namen; %1.")
                             .arg(what));
}

} // namespace

void write(const QByteArray &bytes)
{
    // Both the count written and the flush are checked, since buffered bytes may fail only when
    // they are flushed.
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) != 0 || !written)
        throw PlattwartError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
}

void requireReplaceable(const QString &path)
{
    replaceableTarget(path);
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    // The bytes are written to the resolved path, so a symbolic link in front of it is followed
    // rather than replaced.
    if (!filereplacement::replace(replaceableTarget(path).path, bytes, error))
        throw PlattwartError(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2").arg(path, error));
}

} // namespace reportoutput
