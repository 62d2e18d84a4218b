// Stands in for a program that needs a window: checks the display, then creates the application object,
// which would abort the process if the check let a missing display through.
#include "display.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    display::exitIfUnavailable(QStringLiteral("displayprobe"));
    QGuiApplication application(argc, argv);
    return 0;
}
