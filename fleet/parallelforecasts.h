#pragma once

#include <cstddef>
#include <functional>

// Forecasts computed on every core, in pieces of consecutive rows, each into its own place, so that the results
// keep the order of their rows whatever the order of the work.
//
// Usage:  parallelforecasts::run(rows.size(), [&](std::size_t i) { forecasts[i] = Forecast::compute(...); });
namespace parallelforecasts {

// Calls compute(i) for every i below count and returns when all calls have returned; a few run here alone.
void run(std::size_t count, const std::function<void(std::size_t)> &compute);

} // namespace parallelforecasts
