#pragma once

#include <QString>

// Whether this process can show windows. Both functions read only the environment and probe the display's
// socket, so they run before any QGuiApplication exists (whose creation aborts without a display).
namespace display {

// True when the platform that Qt would pick needs no display server (offscreen, minimal) or has one
// that accepts connections: an X server for xcb, a Wayland compositor for wayland.
bool isAvailable();

// Why there is no display, as the platform names it, for the line below.
QString unavailableReason();

// For a program that needs a window: without a display, writes one German line naming programName to
// standard error and ends the process with exit status 1.
void exitIfUnavailable(const QString &programName);

} // namespace display
