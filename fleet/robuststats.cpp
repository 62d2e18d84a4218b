/*
 * Medians by nth_element; spread overwrites the sample with absolute deviations, then scales their
 * median.
 */
#include "robuststats.h"

#include <algorithm>
#include <cmath>

namespace robuststats {

double median(Sample &values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    // For an even count, the largest value before middle is the lower middle, so four values give
    // the mean of the second and third.
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0;
}

double spread(Sample &values, double centre)
{
    for (double &value : values)
        value = std::abs(value - centre);
    return 1.4826 * median(values);
}

} // namespace robuststats
