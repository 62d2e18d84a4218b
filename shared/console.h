#pragma once

#include <QString>

// Output for runs without a window.
namespace console {

// Writes text and a line end to standard error, in the locale's encoding, at once.
void writeErrorLine(const QString &text);

// Keeps the Qt SQL drivers' own warnings ("Unable to free statement", "This version of PostgreSQL is
// not supported ...") off standard error: every failure reaches the user as the database layer's
// German error, which these would only precede in English. Other messages pass as before.
void hideDriverWarnings();

} // namespace console
