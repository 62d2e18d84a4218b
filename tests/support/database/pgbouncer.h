#pragma once

#include <QMetaType>
#include <QString>
#include <QTemporaryDir>

// PgBouncer (scripts/pgbouncer-test.sh) on a free port of 127.0.0.1 in front of the test server that
// PLATTWART_TEST_PG names, stopped again by the destructor.
//
//   TestDatabase fixture(Database::Engine::PostgreSQL);
//   PLATTWART_REQUIRE_TEST_DATABASE(fixture);
//   PgBouncer pooler(PgBouncer::PoolMode::Transaction);
//   PLATTWART_REQUIRE_TEST_DATABASE(pooler);
//   db.setConnectionString(pooler.route(fixture.connectionString()));
class PgBouncer
{
public:
    enum class PoolMode { Transaction, Session };

    // poolSize server connections serve each database and user.
    explicit PgBouncer(PoolMode mode, int poolSize = 10);
    ~PgBouncer();
    PgBouncer(const PgBouncer &) = delete;
    PgBouncer &operator=(const PgBouncer &) = delete;

    bool isReady() const { return m_ready; }
    bool isUnavailable() const { return m_unavailable; }
    QString problem() const { return m_problem; }
    int port() const { return m_port; }

    // A connection string of the test server, changed to reach the same database through the pooler.
    QString route(const QString &connectionString) const;

    static const char *modeName(PoolMode mode);
    // In a test's _data function: a column "mode" with one row for each pool mode.
    static void addModeRows();

private:
    bool runScript(const QStringList &arguments, QString &output) const;

    QTemporaryDir m_folder;
    int m_port = 0;
    bool m_ready = false;
    bool m_unavailable = false;
    QString m_problem;
};

Q_DECLARE_METATYPE(PgBouncer::PoolMode)
