#pragma once

// The recorder's window lives in a module of its own, libplattwart_window.so beside the program or in the
// folder that the build names, so that plattwart itself links neither Qt Widgets nor Qt Gui: the unattended
// run on a machine without a display needs no widget libraries and no platform plugin, and cannot end in
// Qt's abort for a missing display.
namespace windowmodule {

// Loads the module and runs the window with the program's arguments; gives the exit status.
// A module that cannot be loaded is reported on standard error, with status 1.
int run(int argc, char **argv);

// Whether the module is there to be loaded.
bool isInstalled();

} // namespace windowmodule
