#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL primary and its hot standby of their own (scripts/pg-test-server.sh start and standby) on
// 127.0.0.1, stopped again by the destructor. Their ports follow the one of the test server that
// PLATTWART_TEST_PG names (the next free ones of the nine above it), else any free ones. The primary
// answers a commit once the standby has applied it.
//
//   StandbyPair pair;
//   PLATTWART_REQUIRE_TEST_DATABASE(pair);
//   TestDatabase fixture(Database::Engine::PostgreSQL, pair.servers());
class StandbyPair
{
public:
    StandbyPair();
    ~StandbyPair();
    StandbyPair(const StandbyPair &) = delete;
    StandbyPair &operator=(const StandbyPair &) = delete;

    bool isReady() const { return m_ready; }
    bool isUnavailable() const { return m_unavailable; }
    QString problem() const { return m_problem; }
    int primaryPort() const { return m_primaryPort; }
    int standbyPort() const { return m_standbyPort; }

    // A superuser connection string that names both servers, the primary first.
    QString servers() const;

    // Stops the primary; makes the standby a primary. false with the script's output on failure.
    bool stopPrimary(QString &output);
    bool promoteStandby(QString &output);

private:
    bool runScript(const QStringList &arguments, QString &output) const;
    bool startPair(int attempt);
    void stopClusters();
    bool choosePorts(int attempt);
    QString cluster(const char *name) const { return m_folder.filePath(QLatin1String(name)); }

    QTemporaryDir m_folder;
    int m_primaryPort = 0;
    int m_standbyPort = 0;
    QString m_password;
    bool m_ready = false;
    bool m_unavailable = false;
    QString m_problem;
};
