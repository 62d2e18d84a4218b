#pragma once

#include <QDate>

class Database;

// A small fleet for the overview, as of referenceDay (or of another day given):
//   beta:D     30 % free, falling to zero in 3 days            -> kritisch (forecast)
//   beta:C     5 % free, flat                                   -> kritisch (share)
//   alpha:C    30 % free, full in 12 days; a later day at 0.5 % -> Warnung (forecast)
//   gamma:C    last recorded 10 days before                     -> veraltet
//   delta:E    resized 9 days before, then 70.5 % free, falling -> OK, full in 141 days
//   alpha:D    rising, two recordings on the reference day      -> OK, 46 % (the later one)
//   epsilon:C  a single recording, 50 %                         -> OK, too few recordings
namespace overviewfleet {

const QDate referenceDay(2024, 6, 30);

void add(Database &database, const QDate &asOf = referenceDay);

} // namespace overviewfleet
