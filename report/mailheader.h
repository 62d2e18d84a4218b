#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The texts of mail header fields (RFC 5322, RFC 2047): encoded words for non-ASCII text, the date, a
// message ID.
namespace mailheader {

// text as it may stand in an unstructured field (Subject) or as a display name: as it is where it is
// printable ASCII, else as UTF-8 encoded words of at most 60 characters, folded onto lines of their own.
QByteArray encodedText(const QString &text);
// "Thu, 17 Dec 2026 07:15:00 +0100".
QByteArray dateText(const QDateTime &time);
// "<random@host>"; host is reduced to the letters, digits, dots and dashes of a domain name.
QByteArray messageId(const QString &host);

} // namespace mailheader
