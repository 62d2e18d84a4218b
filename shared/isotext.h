#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QStringView>
#include <QTime>

// 'YYYY-MM-DD' and 'HH:MM:SS' at the start of a text, as both engines write Datum and Zeit, read directly:
// the day query reads thousands of them, and the general parser took a fifth of its time. Any other text
// takes Qt's ISO parser, so the results stay the same. Unreadable text gives an invalid date or time.
namespace isotext {

QDate date(QStringView text);
QDate date(QByteArrayView utf8);
QTime time(QStringView text);
QTime time(QByteArrayView utf8);

} // namespace isotext
