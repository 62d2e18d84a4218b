#pragma once

#include <QByteArray>
#include <QString>

// Where a report goes: standard output, or a file that is replaced in one step.
namespace reportoutput {

// Writes bytes to standard output; throws PlattwartError when they cannot be written (a full disk, a closed pipe).
void write(const QByteArray &bytes);

// Writes bytes into a temporary file beside path and renames it to path, so that a reader sees the old
// file or the new one, never half of one. A failure leaves the old file as it was and throws PlattwartError.
void replaceFile(const QString &path, const QByteArray &bytes);

} // namespace reportoutput
