#pragma once

#include <QString>
#include <QTemporaryDir>

// A PostgreSQL server of its own (scripts/pg-test-server.sh) on a free port of 127.0.0.1, that a test may stop
// and start again as an administrator restarts a database server; removed by the destructor. Without
// PLATTWART_TEST_PG it is unavailable like the test server, so the PostgreSQL rows skip or fail alike.
//
//   RestartableServer server;
//   PLATTWART_REQUIRE_TEST_DATABASE(server);
//   TestDatabase fixture(Database::Engine::PostgreSQL, server.superuser());
//   QVERIFY2(server.halt(output), qPrintable(output));
class RestartableServer
{
public:
    RestartableServer();
    ~RestartableServer();
    RestartableServer(const RestartableServer &) = delete;
    RestartableServer &operator=(const RestartableServer &) = delete;

    bool isReady() const { return m_ready; }
    bool isUnavailable() const { return m_unavailable; }
    QString problem() const { return m_problem; }
    int port() const { return m_port; }

    // A superuser connection string of the server.
    QString superuser() const { return m_superuser; }

    // Stops the server, keeping its data; starts it again on its port. false with the script's output on failure.
    bool halt(QString &output);
    bool resume(QString &output);

private:
    bool run(const QStringList &arguments, QString &output) const;
    QString cluster() const { return m_folder.filePath(QStringLiteral("server")); }

    QTemporaryDir m_folder;
    int m_port = 0;
    QString m_superuser;
    bool m_ready = false;
    bool m_unavailable = false;
    QString m_problem;
};
