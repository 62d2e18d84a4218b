/*
 * Mounts the tests' FUSE file system for one test, inside a mount namespace that belongs to the
 * test process. enterPrivateMountNamespace has to succeed before any TestFsMount is made. The
 * constructor makes the directory, starts the testfs server in it and polls /proc/self/mountinfo
 * until the mount shows up. m_problem holds the first failure. The destructor kills the server,
 * detaches the mount if it is still listed, and removes the directory.
 */
#include "testfsmount.h"

#include "mounttable.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Must be called right after the call that failed, before anything else can change errno.
QString systemError(const char *call)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

QString TestFsMount::enterPrivateMountNamespace()
{
    if (QStringLiteral(PLATTWART_TESTFS).isEmpty())
        return QStringLiteral("built without libfuse3 (libfuse3-dev): no test file system");
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return QStringLiteral("no usable /dev/fuse on this machine (%1)").arg(systemError("access"));
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("cannot have a mount namespace of its own, mounting needs root (%1)").arg(systemError("unshare"));
    // Nothing mounted here reaches the machine's mount table, nor the other way round.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make its mounts private (%1)").arg(systemError("mount"));
    return {};
}

TestFsMount::TestFsMount(const QByteArray &mountPoint, Space space)
    : m_mountPoint(mountPoint)
{
    if (mkdir(mountPoint.constData(), 0755) != 0) {
        m_problem = systemError("mkdir");
        return;
    }
    // The server mounts on its working directory, entered by the bytes of the path.
    const QByteArray directory = mountPoint;
    // Runs in the child before exec. If chdir fails, the child exits with code 3 and never mounts,
    // and the wait loop below stops as soon as the process has exited.
    m_server.setChildProcessModifier([directory] {
        if (chdir(directory.constData()) != 0)
            _exit(3);
    });
    m_server.start(QStringLiteral(PLATTWART_TESTFS), {space == Space::Hangs ? QStringLiteral("hang") : QStringLiteral("answer")});
    if (!m_server.waitForStarted()) {
        m_problem = QStringLiteral("testfs did not start: ") + m_server.errorString();
        return;
    }
    const QDeadlineTimer deadline(10000);
    // Polls every 20 ms for at most 10 s. It stops early when the server exits, as it does when
    // fuse_main fails, and the server's stderr then says why.
    while (!isMounted() && m_server.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(20);
    if (!isMounted())
        m_problem = QStringLiteral("testfs could not mount, FUSE mounts are not possible here: %1")
                        .arg(QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed());
}

TestFsMount::~TestFsMount()
{
    // Ending the server aborts the connection: whatever still waits for the file system gets an error.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished();
    }
    // A FUSE mount stays in the table after its server dies. MNT_DETACH removes it without waiting
    // for its users, and only after that can rmdir succeed.
    if (isMounted())
        umount2(m_mountPoint.constData(), MNT_DETACH);
    rmdir(m_mountPoint.constData());
}

bool TestFsMount::isMounted() const
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // Matches on the mount point's bytes and on the fuse.<subtype> type that testfs sets, so
    // another mount at the same path does not count.
    for (const MountEntry &entry : parseMountInfo(table.readAll())) {
        if (entry.mountPointBytes == m_mountPoint && entry.fsType == QLatin1String("fuse.plattwart-testfs"))
            return true;
    }
    return false;
}
