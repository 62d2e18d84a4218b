#include "commandline.h"

namespace commandline {

QString firstArgument(int argc, char **argv)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
}

bool selectsWindow(const QString &firstArgument)
{
    return firstArgument == QLatin1String("/gui");
}

} // namespace commandline
