#pragma once

#include "driveday.h"
#include "forecast.h"

#include <QByteArrayView>
#include <QDate>

// The days that Laufwerksstand keeps of a drive in its column Tage: entries oldest first, separated by
// blanks, each "days before the latest day:free", then ":capacity" where it differs from the entry before
// (NULL before the first); an empty value is NULL. The programs' one reader of this text, behind
// RecordingReader; each schema's view Laufwerksstand_Berechnet writes it.
namespace drivetabledays {

// Fills days with the entries on or after firstDay, oldest first; latestDay is the row's Datum. A
// malformed entry ends the list there. days keeps its capacity, so that one buffer serves every row.
void parse(QByteArrayView text, const QDate &latestDay, const QDate &firstDay, DriveDays &days);

// The forecast as of referenceDay from the kept days as the window reads of Laufwerke would give them: the
// short window's days, and all of the long window where that forecast asks for them. days is a buffer.
Forecast forecast(QByteArrayView text, const QDate &latestDay, const QDate &referenceDay, DriveDays &days);

} // namespace drivetabledays
