/*
 * Runs each query on a detached thread and waits on its promise up to the deadline. A shared,
 * mutex-guarded set of paths in flight lets the worker clear its path once the query returns, even
 * after the caller has stopped waiting.
 */
#include "spacemeter.h"

#include <future>
#include <system_error>
#include <thread>

SpaceMeter::SpaceMeter(Query query, std::chrono::milliseconds deadline)
    : m_query(std::move(query))
    , m_deadline(deadline)
    , m_hanging(std::make_shared<Hanging>())
{
}

DiskSpace SpaceMeter::measure(const QString &path) const
{
    {
        const std::lock_guard lock(m_hanging->mutex);
        if (m_hanging->paths.contains(path))
            return {};
        // Marked before the thread starts, so a second call for the same path is refused until the
        // worker removes it.
        m_hanging->paths.insert(path);
    }
    auto answer = std::make_shared<std::promise<DiskSpace>>();
    std::future<DiskSpace> result = answer->get_future();
    try {
        // The worker owns what it uses: it outlives this call, and maybe the meter, when the query hangs.
        std::thread([query = m_query, hanging = m_hanging, path, answer] {
            const DiskSpace space = query(path);
            {
                const std::lock_guard lock(hanging->mutex);
                hanging->paths.remove(path);
            }
            answer->set_value(space);
        }).detach();
    } catch (const std::system_error &) {
        const std::lock_guard lock(m_hanging->mutex);
        m_hanging->paths.remove(path);
        return {};
    }
    // On timeout the path stays marked until the worker finishes.
    if (result.wait_for(m_deadline) != std::future_status::ready)
        return {};
    return result.get();
}
