#pragma once

#include "volumesource.h"

#include <QDate>
#include <QString>
#include <optional>

// Text helpers: hexadecimal digits, volume data, the machine name and the database's date literal.
namespace tools {

QString HexByte(quint8 value);
QString HexWord(quint16 value);
QString HexLong(quint32 value);

// The volume serial as XXXX-XXXX: high 16 bits, a dash, low 16 bits.
QString serialText(quint32 serial);

// The volume record of a drive letter (case-insensitive); nothing when the character is no letter A to Z.
std::optional<VolumeInfo> VolumeInfoText(QChar letter, const VolumeSource &source);

// The machine's name as the host reports it (at most 128 characters).
QString ComputerNameText();

// The longest start of text with at most count characters (Unicode code points, as a database's
// VARCHAR counts them) that ends between two user-perceived characters: a cut never splits a
// surrogate pair or leaves an accent without its letter.
QString LeftCharacters(const QString &text, int count);

// The system's short date form, DD.MM.YYYY with a four-digit year.
QString shortDateText(const QDate &date);

// 'DD.MM.YYYY' -> '#MM/DD/YYYY#', taking the characters by position.
QString SqlDateFromText(const QString &text);

// The date literal #MM/DD/YYYY# of a day.
QString SqlDateLiteral(const QDate &date);

// An error message as a box shows it: a full stop is added when the last character sorts after '.'.
QString errorMessageText(const QString &message);

} // namespace tools
