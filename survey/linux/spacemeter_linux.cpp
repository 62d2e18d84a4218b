#include "spacemeter.h"

#include <QLocale>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

enum class Outcome { Answered, TimedOut, NoAnswer };

DiskSpace failedSpace(const QString &reason)
{
    return DiskSpace{-1, -1, reason, std::nullopt};
}

DiskSpace queryFailed(int error)
{
    return failedSpace(QStringLiteral("ließ sich nicht abfragen: %1").arg(qt_error_string(error)));
}

// The highest descriptor number to close one by one where close_range is missing (kernels before 5.9).
int descriptorLimit()
{
    constexpr rlim_t cap = 65536;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > cap)
        return int(cap);
    return int(limit.rlim_cur);
}

// The child keeps only its answer's pipe: it holds no database, display connection or output of its
// parent, so a child stuck in the kernel keeps nothing open that others wait for.
void closeAllBut(int keep, int limit)
{
    const bool closed = close_range(unsigned(keep) + 1, ~0U, 0) == 0
        && (keep == 0 || close_range(0, unsigned(keep) - 1, 0) == 0);
    for (int fd = 0; !closed && fd < limit; ++fd) {
        if (fd != keep)
            close(fd);
    }
}

[[noreturn]] void runChild(SpaceMeter::Query query, const char *path, int answerPipe, int limit)
{
    closeAllBut(answerPipe, limit);
    const SpaceAnswer answer = query(path);
    // A write of a few bytes to a pipe is whole or nothing; without a reader it simply fails.
    [[maybe_unused]] const ssize_t written = write(answerPipe, &answer, sizeof answer);
    _exit(0);
}

Outcome awaitAnswer(int answerPipe, std::chrono::milliseconds deadline, SpaceAnswer &answer)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd ready{answerPipe, POLLIN, 0};
        const int count = poll(&ready, 1, int(std::max<decltype(left)>(left, 0)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            return Outcome::TimedOut;
        if (count < 0)
            return Outcome::NoAnswer;
        const ssize_t got = read(answerPipe, &answer, sizeof answer);
        if (got < 0 && errno == EINTR)
            continue;
        return got == ssize_t(sizeof answer) ? Outcome::Answered : Outcome::NoAnswer;
    }
}

} // namespace

SpaceMeter::SpaceMeter(Query query, std::chrono::milliseconds deadline)
    : m_query(query)
    , m_deadline(deadline)
{
}

SpaceMeter::~SpaceMeter()
{
    reapEnded();
}

DiskSpace SpaceMeter::measure(const QByteArray &path) const
{
    reapEnded();
    if (std::find(m_unanswered.cbegin(), m_unanswered.cend(), path) != m_unanswered.cend())
        return failedSpace(QStringLiteral("hat auf eine frühere Abfrage noch nicht geantwortet"));
    int answerPipe[2];
    if (pipe2(answerPipe, O_CLOEXEC) != 0)
        return queryFailed(errno);
    const int limit = descriptorLimit();
    const pid_t child = fork();
    if (child == 0)
        runChild(m_query, path.constData(), answerPipe[1], limit);
    const int forkError = errno;
    close(answerPipe[1]);
    if (child < 0) {
        close(answerPipe[0]);
        return queryFailed(forkError);
    }
    SpaceAnswer answer;
    const Outcome outcome = awaitAnswer(answerPipe[0], m_deadline, answer);
    close(answerPipe[0]);
    if (outcome == Outcome::TimedOut) {
        // Ends a child in a killable wait at once; one stuck in the kernel ends when its file system answers.
        kill(child, SIGKILL);
        m_unanswered.insert(child, path);
        return timedOut();
    }
    // The child has answered or ended: it is gone in a moment.
    waitpid(child, nullptr, 0);
    if (outcome == Outcome::NoAnswer)
        return failedSpace(QStringLiteral("ließ sich nicht abfragen: die Messung endete ohne Antwort"));
    if (answer.error != 0)
        return queryFailed(answer.error);
    return DiskSpace{answer.capacity, answer.free, {}, fileCounts(answer.files, answer.filesFree)};
}

void SpaceMeter::reapEnded() const
{
    for (auto child = m_unanswered.begin(); child != m_unanswered.end();) {
        if (waitpid(pid_t(child.key()), nullptr, WNOHANG) != 0)
            child = m_unanswered.erase(child);
        else
            ++child;
    }
}

DiskSpace SpaceMeter::timedOut() const
{
    const double seconds = double(m_deadline.count()) / 1000.0;
    return failedSpace(QStringLiteral("hat nicht innerhalb von %1 Sekunden geantwortet")
                           .arg(QLocale(QLocale::German, QLocale::Germany).toString(seconds)));
}
