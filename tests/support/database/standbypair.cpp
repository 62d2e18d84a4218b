/*
 * Starts a primary and a hot standby through pg-test-server.sh in one temporary folder, retrying
 * on new ports. It builds a two-host superuser connection string from their ports and the password
 * in the standby's env file. startPair, choosePorts and stopClusters share the port fields and
 * m_problem. Every script run, for start, stop, failover and teardown, goes through runScript.
 */
#include "standbypair.h"

#include "connectionstring.h"
#include "freeport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString script = QStringLiteral(PLATTWART_SCRIPTS_DIR "/pg-test-server.sh");
constexpr int startAttempts = 3;

// The superuser's password that the script wrote into a cluster's env file.
QString passwordIn(const QString &envFile)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Captures what follows ";Password=" up to the next single quote; a missing file or no match
    // gives an empty string.
    static const QRegularExpression pattern(QStringLiteral(";Password=([^']*)'"));
    return pattern.match(QString::fromUtf8(file.readAll())).captured(1);
}

} // namespace

StandbyPair::StandbyPair()
{
    const QString server = qEnvironmentVariable("PLATTWART_TEST_PG");
    if (server.isEmpty()) {
        m_problem = QStringLiteral("PLATTWART_TEST_PG is not set: PostgreSQL is not tested here");
        m_unavailable = qEnvironmentVariable("CI") != QLatin1String("true")
            && qEnvironmentVariable("PLATTWART_REQUIRE_PG") != QLatin1String("1");
        return;
    }
    // The server runs as postgres where the tests run as root: it must pass through the folder.
    if (!m_folder.isValid() || !QFile::setPermissions(m_folder.path(), QFile::permissions(m_folder.path())
                                                             | QFile::ExeGroup | QFile::ExeOther)) {
        m_problem = QStringLiteral("no folder for the clusters");
        return;
    }
    // A port found free may be taken before the server binds it (a client's ephemeral port, another
    // test's server): the pair then starts again on other ports.
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        if (startPair(attempt))
            break;
    }
    // startPair clears m_problem only on success, so a problem left after the loop means every
    // attempt failed.
    if (!m_problem.isEmpty())
        return;
    m_password = passwordIn(cluster("standby") + QStringLiteral("/env"));
    m_ready = !m_password.isEmpty();
    if (!m_ready)
        m_problem = QStringLiteral("no password in the standby's env file");
}

bool StandbyPair::startPair(int attempt)
{
    // Clusters of an earlier failed attempt are stopped first, since their folders keep the same
    // names.
    stopClusters();
    if (!choosePorts(attempt)) {
        m_problem = QStringLiteral("no free ports for a primary and a standby");
        return false;
    }
    QString output;
    if (!runScript({QStringLiteral("start"), cluster("primary"), QString::number(m_primaryPort)}, output)) {
        m_problem = QStringLiteral("cannot start the primary: ") + output;
        return false;
    }
    // The standby is started after the primary and gets the primary's cluster folder as its
    // source.
    if (!runScript({QStringLiteral("standby"), cluster("standby"), QString::number(m_standbyPort),
                    cluster("primary")}, output)) {
        m_problem = QStringLiteral("cannot start the standby: ") + output;
        return false;
    }
    m_problem.clear();
    return true;
}

void StandbyPair::stopClusters()
{
    QString output;
    // The standby is stopped before its primary; a failed stop only logs a warning.
    for (const char *name : {"standby", "primary"}) {
        if (QFile::exists(cluster(name)) && !runScript({QStringLiteral("stop"), cluster(name)}, output))
            qWarning("could not stop the %s: %s", name, qPrintable(output));
    }
}

StandbyPair::~StandbyPair()
{
    stopClusters();
}

// Free ports above the test server's, so that the pair stays within the test server's range; a later
// attempt passes over the ports of the earlier ones.
bool StandbyPair::choosePorts(int attempt)
{
    // A Port missing from PLATTWART_TEST_PG gives base 0, which skips the scan. With base 5432,
    // attempt 0 scans 5433 to 5441, attempt 1 starts at 5435 and attempt 2 at 5437; the first two
    // free ports win.
    const int base = ConnectionString::parse(qEnvironmentVariable("PLATTWART_TEST_PG"))
                         .value(QStringLiteral("Port")).toInt();
    QList<int> ports;
    for (int port = base + 1 + 2 * attempt; base > 0 && port <= base + 9 && ports.size() < 2; ++port) {
        if (freeport::isFree(port))
            ports.append(port);
    }
    // Too few free ports in the range are made up with any free port; a port of 0 or the same port
    // twice makes the result false.
    while (ports.size() < 2)
        ports.append(freeport::any());
    m_primaryPort = ports[0];
    m_standbyPort = ports[1];
    return m_primaryPort > 0 && m_standbyPort > 0 && m_primaryPort != m_standbyPort;
}

QString StandbyPair::servers() const
{
    ConnectionString settings;
    // Host and Port list both servers in the same order, the primary first; the login is postgres
    // on the postgres database.
    settings.setValue(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
    settings.setValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1,127.0.0.1"));
    settings.setValue(QStringLiteral("Port"), QStringLiteral("%1,%2").arg(m_primaryPort).arg(m_standbyPort));
    settings.setValue(QStringLiteral("Database"), QStringLiteral("postgres"));
    settings.setValue(QStringLiteral("User ID"), QStringLiteral("postgres"));
    settings.setValue(QStringLiteral("Password"), m_password);
    return settings.toString();
}

bool StandbyPair::stopPrimary(QString &output)
{
    return runScript({QStringLiteral("stop"), cluster("primary")}, output);
}

bool StandbyPair::promoteStandby(QString &output)
{
    return runScript({QStringLiteral("promote"), cluster("standby")}, output);
}

bool StandbyPair::runScript(const QStringList &arguments, QString &output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script, arguments);
    // Up to 120 s per run; on a timeout the process error is put before the trimmed output.
    const bool ended = process.waitForFinished(120000);
    output = QString::fromUtf8(process.readAll()).trimmed();
    if (!ended)
        output = process.errorString() + QLatin1Char(' ') + output;
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
