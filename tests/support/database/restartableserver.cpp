/*
 * Runs a PostgreSQL cluster of its own in a temporary folder through pg-test-server.sh and lets a
 * test halt and resume it. It reads the superuser connection string that the script writes into
 * the cluster's env file. It is ready only when a start succeeded and that string was found. The
 * destructor stops the cluster whenever its folder exists.
 */
#include "restartableserver.h"

#include "freeport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString script = QStringLiteral(PLATTWART_SCRIPTS_DIR "/pg-test-server.sh");
constexpr int startAttempts = 3;

// The superuser's connection string that the script wrote into the cluster's env file.
QString superuserIn(const QString &envFile)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The value between single quotes after PLATTWART_TEST_PG= is captured; a missing file or no
    // match gives an empty string.
    static const QRegularExpression pattern(QStringLiteral("PLATTWART_TEST_PG='([^']*)'"));
    return pattern.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

RestartableServer::RestartableServer()
{
    if (qEnvironmentVariableIsEmpty("PLATTWART_TEST_PG")) {
        m_problem = QStringLiteral("PLATTWART_TEST_PG is not set: PostgreSQL is not tested here");
        m_unavailable = qEnvironmentVariable("CI") != QLatin1String("true")
            && qEnvironmentVariable("PLATTWART_REQUIRE_PG") != QLatin1String("1");
        return;
    }
    // The server runs as postgres where the tests run as root: it must pass through the folder.
    if (!m_folder.isValid() || !QFile::setPermissions(m_folder.path(), QFile::permissions(m_folder.path())
                                                             | QFile::ExeGroup | QFile::ExeOther)) {
        m_problem = QStringLiteral("no folder for the cluster");
        return;
    }
    // A port found free may be taken before the server binds it: the server then starts on another one.
    QString output;
    // Each of up to three attempts takes a new free port. After a failed start, a cluster folder
    // left behind is stopped before the next try, and output then holds that stop's text.
    for (int attempt = 0; attempt < startAttempts && !m_ready; ++attempt) {
        m_port = freeport::any();
        m_ready = m_port > 0 && run({QStringLiteral("start"), cluster(), QString::number(m_port)}, output);
        if (!m_ready && QFile::exists(cluster()))
            run({QStringLiteral("stop"), cluster()}, output);
    }
    m_superuser = superuserIn(cluster() + QStringLiteral("/env"));
    // An empty superuser makes even a started server not ready.
    m_ready = m_ready && !m_superuser.isEmpty();
    if (!m_ready)
        m_problem = QStringLiteral("cannot start a server of its own: ") + output;
}

RestartableServer::~RestartableServer()
{
    QString output;
    if (QFile::exists(cluster()) && !run({QStringLiteral("stop"), cluster()}, output))
        qWarning("could not stop the server: %s", qPrintable(output));
}

bool RestartableServer::halt(QString &output)
{
    return run({QStringLiteral("halt"), cluster()}, output);
}

bool RestartableServer::resume(QString &output)
{
    return run({QStringLiteral("resume"), cluster()}, output);
}

bool RestartableServer::run(const QStringList &arguments, QString &output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script, arguments);
    // Up to 120 s per script run; here the output is neither trimmed nor prefixed with the process
    // error.
    const bool finished = process.waitForFinished(120000);
    output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
