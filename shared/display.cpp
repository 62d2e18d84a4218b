/*
 * Stops a program that needs a window early, before a GUI application would abort, when
 * isAvailable finds no display.
 */
#include "display.h"

#include "console.h"

#include <cstdlib>

namespace display {

void exitIfUnavailable(const QString &programName)
{
    if (isAvailable())
        return;
    console::writeErrorLine(programName + QStringLiteral(": Keine Anzeige verfügbar (") + unavailableReason()
                            + QStringLiteral("); das Programm braucht ein Fenster."));
    std::exit(EXIT_FAILURE);
}

} // namespace display
