#include "robuststats.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves the values of [first, last) for which below holds to the front and returns the end of them. It
// swaps every value and counts without a branch: measured values compare in no order a processor could
// predict, and a mispredicted branch per value costs more than the swap.
template<typename Below>
double *partition(double *first, double *last, Below below)
{
    double *store = first;
    for (double *at = first; at < last; ++at) {
        const double value = *at;
        const bool moves = below(value);
        *at = *store;
        *store = value;
        store += moves;
    }
    return store;
}

double middleOfThree(double a, double b, double c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Reorders [first, last) like std::nth_element: the value at nth is the one a sort would put there, none
// before it is greater, none after it smaller.
void selectNth(double *first, double *nth, double *last)
{
    while (last - first > 1) {
        const double pivot = middleOfThree(*first, first[(last - first) / 2], last[-1]);
        double *const lower = partition(first, last, [pivot](double value) { return value < pivot; });
        if (nth < lower) {
            last = lower;
            continue;
        }
        // The values equal to the pivot, which is among them, so that each step leaves fewer.
        double *const upper = partition(lower, last, [pivot](double value) { return !(pivot < value); });
        if (nth < upper)
            return;
        first = upper;
    }
}

} // namespace

namespace robuststats {

double median(Sample &values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    // Values that are not numbers compare false both ways, so they have no place in an order; they take
    // the standard selection's.
    if (std::any_of(values.begin(), values.end(), [](double value) { return std::isnan(value); }))
        std::nth_element(values.begin(), middle, values.end());
    else
        selectNth(values.begin(), middle, values.end());
    if (values.size() % 2)
        return *middle;
    return (*std::max_element(values.begin(), middle) + *middle) / 2.0;
}

double spread(Sample &values, double centre)
{
    for (double &value : values)
        value = std::abs(value - centre);
    return 1.4826 * median(values);
}

} // namespace robuststats
