#pragma once

#include <QFont>

namespace windowfont {

// The windows' font: "MS Sans Serif" at 11 pixels, falling back to fonts of the same widths, so that the
// designed column widths fit their texts where MS Sans Serif is not installed.
QFont designFont();

} // namespace windowfont
