#pragma once

#include "driveday.h"

#include <QDate>

// Made-up days of a drive for the chart's tests.
namespace chartdays {

// count days up to last, capacity MB, free space from start changing by perDay, and by a little noise
// (a pattern repeating every 7 days of ±noise MB) so that the forecast has a spread.
DriveDays falling(const QDate &last, int count, qint64 capacity, double start, double perDay, double noise = 0.0);
// A drive that fills by perDay and is cleaned up every period days back to start.
DriveDays rotating(const QDate &last, int count, qint64 capacity, double start, double perDay, int period);

} // namespace chartdays
