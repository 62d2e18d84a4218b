#pragma once

#include "driveday.h"

#include <QByteArrayView>
#include <QDate>

// The days that Laufwerksstand keeps of a drive in its column Tage: entries oldest first, separated by
// blanks, each "days before the latest day:free", then ":capacity" where it differs from the entry before
// (NULL before the first); an empty value is NULL.
namespace drivetabledays {

// The entries on or after firstDay, oldest first; latestDay is the row's Datum. A malformed entry ends
// the list there.
DriveDays parse(QByteArrayView text, const QDate &latestDay, const QDate &firstDay);

} // namespace drivetabledays
