#pragma once

// The recorder's window lives in a module of its own, libplattwart_window.so beside the program or in the
// folder that the build names, so that a run without a display never loads Qt's widgets, a platform
// plugin or fonts.
namespace windowmodule {

// Loads the module and runs the window with the program's arguments; gives the exit status.
// A module that cannot be loaded is reported on standard error, with status 1.
int run(int argc, char **argv);

} // namespace windowmodule
