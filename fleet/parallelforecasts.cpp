#include "parallelforecasts.h"

#include <QtConcurrent/QtConcurrentMap>
#include <numeric>
#include <vector>

namespace {

// Below this many a thread's start costs more than it saves.
constexpr std::size_t fewForecasts = 64;

} // namespace

namespace parallelforecasts {

void run(std::size_t count, const std::function<void(std::size_t)> &compute)
{
    if (count < fewForecasts) {
        for (std::size_t i = 0; i < count; ++i)
            compute(i);
        return;
    }
    std::vector<std::size_t> positions(count);
    std::iota(positions.begin(), positions.end(), std::size_t(0));
    QtConcurrent::blockingMap(positions, [&compute](const std::size_t &i) { compute(i); });
}

} // namespace parallelforecasts
