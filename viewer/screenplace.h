#pragma once

class QWidget;

// Where the viewer's windows open: wholly on the available part of a screen, its task bar left free.
namespace screenplace {

// Before window is shown: one placed already (a remembered place) stays there, one not placed yet is centred
// over its parent's window; either is then shrunk where it is larger than its screen and moved onto the screen
// where it reaches beyond it, its frame and title bar included.
void place(QWidget &window);

} // namespace screenplace
