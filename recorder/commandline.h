#pragma once

#include <QString>

// The recorder's command line: only the first argument counts.
namespace commandline {

// The first argument, the empty text when there is none.
QString firstArgument(int argc, char **argv);

// "/gui", exactly so written, selects the interactive run; anything else records and ends.
bool selectsWindow(const QString &firstArgument);

// "--help", "-h" and "/?" ask for the usage, which is printed instead of a recording.
bool asksForUsage(const QString &firstArgument);

// The short usage, lines ending in a line break.
QString usage();

} // namespace commandline
