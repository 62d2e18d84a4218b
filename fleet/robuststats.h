#pragma once

#include <vector>

// Medians by partial ordering: a forecast of every drive of a fleet takes several of them per drive.
namespace robuststats {

// The median of values, reordering them; 0 for none.
double median(std::vector<double> &values);
// 1.4826 times the median absolute deviation from centre: the standard deviation for normal values.
double spread(std::vector<double> &values, double centre);

} // namespace robuststats
