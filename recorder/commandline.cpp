/*
 * Reads the recorder's first argument and compares it with fixed spellings; each test is exact,
 * case-sensitive equality of text.
 */
#include "commandline.h"

namespace commandline {

QString firstArgument(int argc, char **argv)
{
    // argv[0] is the program itself; the argument is decoded in the local 8-bit encoding.
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
}

bool selectsWindow(const QString &firstArgument)
{
    return firstArgument == QLatin1String("/gui");
}

bool asksForUsage(const QString &firstArgument)
{
    return firstArgument == QLatin1String("--help") || firstArgument == QLatin1String("-h")
           || firstArgument == QLatin1String("/?");
}

QString usage()
{
    // main() prints this text as it stands and then returns 0.
    return QStringLiteral("Aufruf: plattwart [/gui]\n"
                          "  (ohne)          zeichnet die Laufwerke dieses Rechners auf und endet\n"
                          "  /gui            zeigt die Laufwerke in einem Fenster und zeichnet nichts auf\n"
                          "  --help, -h, /?  zeigt diesen Text und zeichnet nichts auf\n"
                          "Jedes andere Argument zeichnet auf wie ein Aufruf ohne Argument.\n");
}

} // namespace commandline
