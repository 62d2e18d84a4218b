// The recorder plattwart: records the machine's fixed disks and ends, or with "/gui" shows them.
#include "commandline.h"
#include "console.h"
#include "display.h"
#include "unattendedrun.h"
#include "windowmodule.h"

int main(int argc, char **argv)
{
    const QString argument = commandline::firstArgument(argc, argv);
    if (commandline::asksForUsage(argument)) {
        console::writeOutput(commandline::usage());
        return 0;
    }
    if (commandline::selectsWindow(argument)) {
        display::exitIfUnavailable(QStringLiteral("plattwart"));
        return windowmodule::run(argc, argv);
    }
    // With a display the batch runs from the window's creation and shows its errors in a box; where the
    // window module is not installed (a server's package) it records without a window.
    if (display::isAvailable() && windowmodule::isInstalled())
        return windowmodule::run(argc, argv);
    return runUnattended(argc, argv);
}
