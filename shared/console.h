#pragma once

#include <QString>

// Output for runs without a window.
namespace console {

// Writes text and a line end to standard error, in the locale's encoding, at once.
void writeErrorLine(const QString &text);

// Writes text to standard output, in the locale's encoding, at once.
void writeOutput(const QString &text);

} // namespace console
