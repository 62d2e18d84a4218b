#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Gives up a database server that stops answering in the middle of a statement. Neither the server's
// own time limits (it does not run) nor TCP's keep-alives (the server host's kernel still answers them)
// notice a frozen server process or host, and libpq would wait for ever. While armed, a thread of its
// own shuts the connection's socket down once the limit has passed, so the waiting call ends as with a
// lost connection.
class ServerWatchdog
{
public:
    ServerWatchdog() = default;
    ~ServerWatchdog();
    ServerWatchdog(const ServerWatchdog &) = delete;
    ServerWatchdog &operator=(const ServerWatchdog &) = delete;

    void arm(int socket, std::chrono::milliseconds limit);
    void disarm();
    // Whether the socket was shut down since the last arm().
    bool hasFired() const;

    // Keeps a watchdog armed for its life; without a watchdog it does nothing.
    class Scope
    {
    public:
        Scope(ServerWatchdog *watchdog, int socket, std::chrono::milliseconds limit);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ServerWatchdog *m_watchdog;
    };

private:
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_fired = false;
    bool m_stopping = false;
    std::thread m_thread;      // started by the first arm()
};
