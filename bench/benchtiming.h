#pragma once

#include <functional>
#include <vector>

// The timing every benchmark shares: medians of repeated runs, so that one slow run moves nothing.
namespace bench {

// Median of the milliseconds that each of runs calls of measure takes; run gets the call's number.
double medianMs(int runs, const std::function<void(int run)> &measure);
double median(std::vector<double> values);

} // namespace bench
