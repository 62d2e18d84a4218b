/*
 * Runs one background thread per watchdog that sleeps on a condition variable until armed, then
 * waits for the deadline and shuts the socket down if it passes while the same arming still holds.
 * arm, disarm and the destructor change the shared state under one mutex and then notify, so the
 * thread checks again; hasFired reads the flag under that mutex.
 */
#include "serverwatchdog.h"

#include "socketshutdown.h"

ServerWatchdog::~ServerWatchdog()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock before notifying, so watch cannot miss it between its loop check and
        // its wait.
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ServerWatchdog::arm(int socket, std::chrono::milliseconds limit)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_armed = true;
        // Reset here so hasFired reports only on the current arming.
        m_fired = false;
        if (!m_thread.joinable())
            m_thread = std::thread(&ServerWatchdog::watch, this);
    }
    m_changed.notify_all();
}

void ServerWatchdog::disarm()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }
    m_changed.notify_all();
}

bool ServerWatchdog::hasFired() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_fired;
}

void ServerWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (!m_armed) {
            m_changed.wait(lock);
            continue;
        }
        // Copied so a re-arm during the wait is noticed: armed for 5 s and re-armed at 4 s, the
        // wake at 5 s finds a new deadline and waits again instead of firing.
        const auto deadline = m_deadline;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_armed && m_deadline == deadline) {
            // Shut down, not closed: the descriptor stays libpq's, which then reads the end of the stream.
            socketshutdown::both(m_socket);
            m_fired = true;
            m_armed = false;
        }
    }
}

ServerWatchdog::Scope::Scope(ServerWatchdog *watchdog, int socket, std::chrono::milliseconds limit)
    : m_watchdog(watchdog)
{
    if (m_watchdog)
        m_watchdog->arm(socket, limit);
}

// Disarms on every way out of the scope, an exception included.
ServerWatchdog::Scope::~Scope()
{
    if (m_watchdog)
        m_watchdog->disarm();
}
