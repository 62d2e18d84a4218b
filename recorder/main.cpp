// The recorder plattwart: records the machine's fixed disks and ends, or with "/gui" shows them.
#include "commandline.h"
#include "display.h"
#include "unattendedrun.h"
#include "windowmodule.h"

int main(int argc, char **argv)
{
    if (commandline::selectsWindow(commandline::firstArgument(argc, argv))) {
        display::exitIfUnavailable(QStringLiteral("plattwart"));
        return windowmodule::run(argc, argv);
    }
    // With a display the batch runs from the window's creation and shows its errors in a box.
    if (display::isAvailable())
        return windowmodule::run(argc, argv);
    return runUnattended(argc, argv);
}
