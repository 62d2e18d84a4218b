#pragma once

#include <QVarLengthArray>

// Medians by partial ordering: a forecast of every drive of a fleet takes several of them per drive, so
// their values stay on the stack up to a window's days.
namespace robuststats {

using Sample = QVarLengthArray<double, 96>;

// The median of values, reordering them; 0 for none.
double median(Sample &values);
// 1.4826 times the median absolute deviation from centre: the standard deviation for normal values.
double spread(Sample &values, double centre);

} // namespace robuststats
