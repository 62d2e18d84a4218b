#pragma once

#include <QByteArray>
#include <QString>

// Where a report goes: standard output, or a file that is replaced in one step.
namespace reportoutput {

// Writes bytes to standard output; throws PlattwartError when they cannot be written (a full disk, a closed pipe).
void write(const QByteArray &bytes);

// Throws PlattwartError unless path, after its symbolic links, is a regular file or a name not taken: a
// device, FIFO, socket or folder is never replaced by a report.
void requireReplaceable(const QString &path);

// Writes bytes into a temporary file beside the file that path leads to and renames it over that file, so
// that a reader sees the old file or the new one, never half of one; a symbolic link stays a link. Refuses
// as requireReplaceable does. A failure leaves the old file as it was and throws PlattwartError.
void replaceFile(const QString &path, const QByteArray &bytes);

} // namespace reportoutput
