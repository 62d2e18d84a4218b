/*
 * Writes each unmeasured drive's line to standard error, prefixed with the program name.
 */
#include "recordedrun.h"

#include "console.h"

int recordedRunStatus(const QStringList &unmeasured)
{
    for (const QString &line : unmeasured)
        console::writeErrorLine(QStringLiteral("plattwart: ") + line);
    return unmeasured.isEmpty() ? 0 : 1;
}
