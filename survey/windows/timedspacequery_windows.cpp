/*
 * Measures a drive's capacity and the free bytes available to the caller on a detached thread, and
 * waits on a future no longer than the deadline. The worker sends back either both byte counts or
 * the Win32 error code in an Answer. measure turns a timeout or an error into a failed DiskSpace
 * with a German reason, and otherwise copies the two counts across.
 */
#include "timedspacequery.h"

#include <QString>

#include <future>
#include <memory>
#include <thread>

#include <windows.h>

namespace {

// A capacity and free space of -1 mean no value; an error of 0 means the query succeeded, and
// anything else is the GetLastError code.
struct Answer
{
    qint64 capacity = -1;
    qint64 free = -1;
    DWORD error = 0;
};

Answer querySpace(const QByteArray &rootPath)
{
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    Answer answer;
    // The second argument receives the bytes available to the calling user and the third the total
    // size; the volume's overall free bytes are not asked for.
    if (!GetDiskFreeSpaceExA(rootPath.constData(), &available, &total, nullptr)) {
        answer.error = GetLastError();
        return answer;
    }
    answer.capacity = qint64(total.QuadPart);
    answer.free = qint64(available.QuadPart);
    return answer;
}

DiskSpace failedSpace(const QString &reason)
{
    DiskSpace space;
    space.failure = reason;
    return space;
}

} // namespace

TimedSpaceQuery::TimedSpaceQuery(std::chrono::milliseconds deadline) : m_deadline(deadline) {}

DiskSpace TimedSpaceQuery::measure(const QByteArray &rootPath) const
{
    // The detached thread holds its own shared_ptr copy, so the task and its promise stay alive
    // when measure returns early on a timeout. rootPath is copied into the lambda for the same
    // reason.
    auto task = std::make_shared<std::packaged_task<Answer()>>([rootPath] { return querySpace(rootPath); });
    std::future<Answer> result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(m_deadline) != std::future_status::ready) {
        // The deadline is truncated to whole seconds for the text: 3000 ms gives 3, and 1500 ms
        // would give 1.
        return failedSpace(QStringLiteral("hat nicht innerhalb von %1 Sekunden geantwortet")
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(m_deadline).count()));
    }
    const Answer answer = result.get();
    if (answer.error != 0)
        return failedSpace(QStringLiteral("ließ sich nicht abfragen: %1").arg(qt_error_string(int(answer.error))));
    DiskSpace space;
    space.capacity = answer.capacity;
    space.free = answer.free;
    // NTFS and FAT set no fixed limit to the files: no file counts are recorded.
    return space;
}
