#pragma once

#include "database.h"

#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// A fresh Plattwart database for one test, made from the schema scripts: an SQLite file in a temporary
// folder, or a PostgreSQL database with a random name on the server that PLATTWART_TEST_PG names (a
// superuser connection string) or on the server that the constructor names, dropped again by the destructor.
//
// One test body for both engines:
//
//   void MyTest::records_data() { TestDatabase::addEngineRows(); }
//   void MyTest::records()
//   {
//       QFETCH(Database::Engine, engine);
//       TestDatabase fixture(engine);
//       PLATTWART_REQUIRE_TEST_DATABASE(fixture);
//       Database db;
//       db.setConnectionString(fixture.connectionString());
//       QVERIFY_THROWS_NO_EXCEPTION(db.open());
//       ...
//   }
//
// Without PLATTWART_TEST_PG the PostgreSQL rows skip, or fail when CI=true or PLATTWART_REQUIRE_PG=1.
class TestDatabase
{
public:
    // Current: the schema scripts of the source tree. Version2: the scripts of schema version 2 as the release
    // that brought the drive table shipped them. Earlier: the two tables of the version before the drive table,
    // as databases made by earlier releases hold them.
    enum class Schema { Current, Version2, Earlier };

    // server: a superuser connection string of the PostgreSQL server to use instead of PLATTWART_TEST_PG.
    explicit TestDatabase(Database::Engine engine, const QString &server = QString());
    TestDatabase(Database::Engine engine, Schema schema, const QString &server = QString());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isReady() const { return m_ready; }
    // The PostgreSQL server is not configured and not required: the row should skip.
    bool isUnavailable() const { return m_unavailable; }
    // Why the database could not be made.
    QString problem() const { return m_problem; }

    Database::Engine engine() const { return m_engine; }
    QString connectionString() const { return m_connectionString; }
    // The database file (SQLite only).
    QString sqliteFile() const { return m_sqliteFile; }

    // Writes "plattwart.ini" ([DB] Provider=connectionString()) into folder and returns its path.
    QString writeIni(const QString &folder) const;

    // Runs sql with the engine's own command-line tool, as a user would look: sqlite3 on the file,
    // psql on the database. output gets the rows, one a line, columns separated by '|'; on failure
    // it gets the tool's error text and the result is false.
    bool runCli(const QString &sql, QString &output) const;
    // Runs a script file with the engine's tool as the tables' owner, as a user runs a schema script.
    bool runScript(const QString &path, QString &output) const;
    // The current schema script of engine.
    static QString schemaScript(Database::Engine engine);

    // Adds the column "engine" (Database::Engine) and the rows "sqlite" and "postgresql".
    static void addEngineRows();
    static const char *engineName(Database::Engine engine);

    // The message of the PlattwartError that action throws; a null string when it throws none.
    static QString thrownMessage(const std::function<void()> &action);

private:
    void createSqlite(const QString &schemaDir);
    void createPostgres(const QString &schemaDir);
    bool runPsql(const QString &database, const QStringList &arguments, QString &output) const;

    Database::Engine m_engine;
    QString m_server;                   // PostgreSQL: the superuser connection string
    bool m_ready = false;
    bool m_unavailable = false;
    QString m_problem;
    QString m_connectionString;
    QString m_sqliteFile;
    QString m_pgDatabase;               // the database this fixture created and drops
    std::unique_ptr<QTemporaryDir> m_folder;
};

Q_DECLARE_METATYPE(Database::Engine)
Q_DECLARE_METATYPE(TestDatabase::Schema)

// Skips or fails the current test row when the fixture's database could not be made. A macro, as QSKIP and
// QFAIL end only the function they are written in.
#define PLATTWART_REQUIRE_TEST_DATABASE(fixture)                                   \
    do {                                                                           \
        if ((fixture).isUnavailable())                                             \
            QSKIP(qPrintable((fixture).problem()));                                \
        if (!(fixture).isReady())                                                  \
            QFAIL(qPrintable((fixture).problem()));                                \
    } while (false)

// In a test over the rows of addEngineRows(): a fresh database of the row's engine. A macro: it declares the
// engine and the fixture in the test, and ends the test where the database cannot be made.
#define PLATTWART_FETCH_TEST_DATABASE(fixture)                                     \
    QFETCH(Database::Engine, engine);                                              \
    TestDatabase fixture(engine);                                                  \
    PLATTWART_REQUIRE_TEST_DATABASE(fixture)

// The same with an open connection to it, declared in the test too.
#define PLATTWART_OPEN_TEST_DATABASE(fixture, database)                            \
    PLATTWART_FETCH_TEST_DATABASE(fixture);                                        \
    Database database;                                                             \
    database.setConnectionString((fixture).connectionString());                    \
    QVERIFY_THROWS_NO_EXCEPTION(database.open())
