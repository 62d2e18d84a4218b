#pragma once

#include <QString>

// Recorded texts (a machine's name) in a plain-text output: each control character, a line break above all,
// shows as a blank, so that a name never ends a line or starts one of its own.
namespace printabletext {

QString of(QString text);

} // namespace printabletext
