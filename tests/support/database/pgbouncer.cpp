/*
 * Starts a PgBouncer through a shell script in front of the PostgreSQL server that
 * PLATTWART_TEST_PG names, and passes that server's credentials to the script through its
 * environment. It also rewrites connection strings so they reach the pooler. The constructor
 * records either readiness or a problem, and only a ready pooler is stopped again by the
 * destructor.
 */
#include "pgbouncer.h"

#include "connectionstring.h"
#include "freeport.h"
#include "plattwarterror.h"

#include <QProcess>
#include <QTest>

namespace {

const QString script = QStringLiteral(PLATTWART_SCRIPTS_DIR "/pgbouncer-test.sh");

} // namespace

PgBouncer::PgBouncer(PoolMode mode, int poolSize)
{
    const QString server = qEnvironmentVariable("PLATTWART_TEST_PG");
    if (server.isEmpty()) {
        m_problem = QStringLiteral("PLATTWART_TEST_PG is not set: no PostgreSQL server behind the pooler");
        // A missing server counts as unavailable only outside CI and without
        // PLATTWART_REQUIRE_PG=1; otherwise the pooler is simply not ready, with m_problem set.
        m_unavailable = qEnvironmentVariable("CI") != QLatin1String("true")
            && qEnvironmentVariable("PLATTWART_REQUIRE_PG") != QLatin1String("1");
        return;
    }
    m_port = freeport::any();
    if (!m_folder.isValid() || m_port == 0) {
        m_problem = QStringLiteral("no folder or no free port for PgBouncer");
        return;
    }
    QString output;
    const ConnectionString settings = ConnectionString::parse(server);
    // Only the server's Port goes to the script, beside the pooler's folder and port, the mode
    // name and the pool size.
    if (!runScript({QStringLiteral("start"), m_folder.path(), QString::number(m_port),
                    settings.value(QStringLiteral("Port")), QLatin1String(modeName(mode)), QString::number(poolSize)},
                   output)) {
        m_problem = QStringLiteral("cannot start PgBouncer: ") + output;
        return;
    }
    m_ready = true;
}

PgBouncer::~PgBouncer()
{
    QString output;
    if (m_ready && !runScript({QStringLiteral("stop"), m_folder.path()}, output))
        qWarning("could not stop PgBouncer: %s", qPrintable(output));
}

QString PgBouncer::route(const QString &connectionString) const
{
    ConnectionString settings = ConnectionString::parse(connectionString);
    // Host and Port change; the database, user and password of the given string stay as they are.
    settings.setValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("Port"), QString::number(m_port));
    return settings.toString();
}

const char *PgBouncer::modeName(PoolMode mode)
{
    return mode == PoolMode::Session ? "session" : "transaction";
}

void PgBouncer::addModeRows()
{
    QTest::addColumn<PoolMode>("mode");
    for (const PoolMode mode : {PoolMode::Transaction, PoolMode::Session})
        QTest::newRow(modeName(mode)) << mode;
}

bool PgBouncer::runScript(const QStringList &arguments, QString &output) const
{
    // The credentials are read again from PLATTWART_TEST_PG at each run, so stop uses the same
    // user as start.
    const ConnectionString settings = ConnectionString::parse(qEnvironmentVariable("PLATTWART_TEST_PG"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGUSER"), settings.value(QStringLiteral("User ID")));
    // The password goes through the environment, never the command line.
    environment.insert(QStringLiteral("PGPASSWORD"), settings.value(QStringLiteral("Password")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script, arguments);
    const bool ended = process.waitForFinished(60000);
    // Merged channels put the script's stdout and stderr into this one output; on a timeout after
    // 60 s the process error goes before it.
    output = QString::fromUtf8(process.readAll()).trimmed();
    if (!ended)
        output = process.errorString() + QLatin1Char(' ') + output;
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
