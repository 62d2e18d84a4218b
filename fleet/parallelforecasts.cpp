#include "parallelforecasts.h"

#include <QThreadPool>
#include <algorithm>

namespace {

// Below this many a thread's start costs more than it saves.
constexpr std::size_t fewForecasts = 64;
// Pieces per thread: enough that a thread done early takes another while a slow one finishes its own.
constexpr std::size_t piecesPerThread = 4;

} // namespace

namespace parallelforecasts {

void run(std::size_t count, const std::function<void(std::size_t)> &compute)
{
    if (count < fewForecasts) {
        for (std::size_t i = 0; i < count; ++i)
            compute(i);
        return;
    }
    QThreadPool pool;
    const std::size_t pieces = std::size_t(std::max(1, pool.maxThreadCount())) * piecesPerThread;
    const std::size_t perPiece = (count + pieces - 1) / pieces;
    for (std::size_t from = 0; from < count; from += perPiece) {
        const std::size_t to = std::min(count, from + perPiece);
        pool.start([&compute, from, to] {
            for (std::size_t i = from; i < to; ++i)
                compute(i);
        });
    }
    pool.waitForDone();
}

} // namespace parallelforecasts
