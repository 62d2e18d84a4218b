/*
 * Times repeated calls with QElapsedTimer and reduces them to their median.
 */
#include "benchtiming.h"

#include <QElapsedTimer>
#include <algorithm>

namespace bench {

double median(std::vector<double> values)
{
    // No values give 0.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count averages the two middle values.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double medianMs(int runs, const std::function<void(int run)> &measure)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        measure(run);
        // Nanoseconds to milliseconds.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace bench
