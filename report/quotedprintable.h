#pragma once

#include <QByteArray>

// Quoted-printable (RFC 2045, 6.7) for text parts of a mail: every encoded line at most 76 characters,
// soft line breaks ("=" at the end) where a longer line is cut, line ends kept as '\n'.
namespace quotedprintable {

// text: bytes (UTF-8) whose lines end with '\n'; a '\r' before it is dropped.
QByteArray encode(const QByteArray &text);

} // namespace quotedprintable
