/*
 * Writes text to the standard streams in the locale's encoding, flushing after each call.
 */
#include "console.h"

#include <cstdio>

namespace console {

void writeErrorLine(const QString &text)
{
    const QByteArray line = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    // Flushing at once keeps error lines in order with standard output when both go to one file or
    // pipe.
    std::fflush(stderr);
}

void writeOutput(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace console
