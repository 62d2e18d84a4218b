/*
 * Builds disks for tests by entering a private mount namespace once per process, then mounting
 * ext4 images through loop devices and tmpfs mounts under a temporary folder. Each step stores its
 * failure text in m_problem. Once that text is non-null, later add calls return false at once, so
 * the constructor stops at the first failure and isReady stays false. Each successful mount is
 * appended to m_mountPoints, and the destructor unmounts them in that order.
 */
#include "extradisks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Moves this process into a mount namespace of its own, once; mounts made there stay in it.
QString enterPrivateMountNamespace()
{
    // The lambda runs on the first call only and the static keeps its result, so a second
    // ExtraDisks neither unshares again nor forgets an earlier failure. Making / recursively
    // private keeps mounts made here from propagating to other namespaces.
    static const QString problem = []() -> QString {
        if (geteuid() != 0)
            return QStringLiteral("mounting the test's own disks needs root");
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("no mount namespace of its own: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return problem;
}

// Runs a tool; on failure gives its command line and output, else a null string.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    // Merged channels put the tool's error text into readAll, so the failure message carries it.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    if (tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return QString();
    return QStringLiteral("%1 %2: %3").arg(program, arguments.join(QLatin1Char(' ')),
                                           QString::fromLocal8Bit(tool.readAll()).trimmed() + tool.errorString());
}

QString sbinTool(const QString &name)
{
    // Looks only in these folders, not PATH; an empty result makes start fail, and runTool reports
    // that.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

} // namespace

ExtraDisks::ExtraDisks(int fixedDisks, int ramDisks)
{
    m_problem = enterPrivateMountNamespace();
    if (!m_problem.isNull())
        return;
    // Disks are named platte1, platte2… and ram1…, so the i-th fixed disk mounts at
    // mountPoint("platte<i>").
    for (int disk = 1; disk <= fixedDisks; ++disk) {
        if (!addFixedDisk(QStringLiteral("platte%1").arg(disk)))
            return;
    }
    for (int disk = 1; disk <= ramDisks; ++disk) {
        if (!addRamDisk(QStringLiteral("ram%1").arg(disk)))
            return;
    }
    m_ready = true;
}

ExtraDisks::~ExtraDisks()
{
    // Loop devices set up by mount are freed with the unmount.
    for (const QString &point : m_mountPoints)
        runTool(sbinTool(QStringLiteral("umount")), {point});
}

bool ExtraDisks::addRamDisk(const QString &name, const QString &options)
{
    if (!m_problem.isNull())
        return false;
    const QString point = mountPoint(name);
    if (!QDir().mkpath(point)) {
        m_problem = QStringLiteral("cannot make %1").arg(point);
        return false;
    }
    m_problem = runTool(sbinTool(QStringLiteral("mount")),
                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                         QStringLiteral("tmpfs"), point});
    if (!m_problem.isNull())
        return false;
    m_mountPoints << point;
    return true;
}

bool ExtraDisks::remount(const QString &name, const QString &options)
{
    // Unlike the add calls, remount runs even after an earlier problem, and its result replaces
    // that problem.
    m_problem = runTool(sbinTool(QStringLiteral("mount")),
                        {QStringLiteral("-o"), QStringLiteral("remount,") + options, mountPoint(name)});
    return m_problem.isNull();
}

bool ExtraDisks::addFixedDisk(const QString &name, int megabytes, const QString &uuid, const QStringList &mkfsOptions)
{
    if (!m_problem.isNull())
        return false;
    const QString image = m_folder.filePath(name + QStringLiteral(".img"));
    const QString point = mountPoint(name);
    QFile file(image);
    // The image size is megabytes MiB; the default 16 gives 16 * 1024 * 1024 = 16777216 bytes.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024) || !QDir().mkpath(point)) {
        m_problem = QStringLiteral("cannot make %1").arg(image);
        return false;
    }
    file.close();
    const QString mkfs = sbinTool(QStringLiteral("mkfs.ext4"));
    if (mkfs.isEmpty()) {
        m_problem = QStringLiteral("mkfs.ext4 is not installed");
        return false;
    }
    // -F makes mkfs.ext4 proceed without asking for confirmation, and -q keeps it quiet.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-F")};
    if (!uuid.isEmpty())
        arguments << QStringLiteral("-U") << uuid;
    arguments << mkfsOptions << image;
    m_problem = runTool(mkfs, arguments);
    // Mount runs only when mkfs succeeded; mount -o loop attaches the image to a loop device
    // itself.
    if (m_problem.isNull())
        m_problem = runTool(sbinTool(QStringLiteral("mount")), {QStringLiteral("-o"), QStringLiteral("loop"), image, point});
    if (!m_problem.isNull())
        return false;
    m_mountPoints << point;
    return true;
}
