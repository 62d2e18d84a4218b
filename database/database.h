#pragma once

#include "connectionstring.h"
#include "serverwatchdog.h"
#include "sqldialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

class QSqlError;
class ResultRow;

// The connection component: a connection string in the ADO form of "plattwart.ini", opened on
// SQLite (Provider=SQLite) or PostgreSQL (Provider=PostgreSQL) through Qt SQL.
// Every failure throws DatabaseError with a German message that never shows a password.
// Queries and tables made on a Database must be closed or destroyed before it.
class Database
{
public:
    using Engine = SqlDialect::Engine;

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    // What the connection is opened for. A writer given several PostgreSQL hosts and no Target Session
    // Attrs asks libpq for a read-write session, so that it never writes into a standby; a reader (the
    // default) takes the first server that answers, as libpq does.
    enum class Access { Read, Write };
    void setAccess(Access access);
    // Directory against which a relative SQLite "Data Source" is resolved.
    void setBaseDirectory(const QString &directory);

    // Opens the connection (closing it first when open). An SQLite file must exist: nothing is created.
    void open();
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }

    // The query text for this connection's engine (SqlDialect::engineSql).
    QString engineSql(const QString &text) const;

    // How a query's rows are read: all kept, so that it can go back and tell its size, or one at a time
    // from first to last, holding only the current one.
    enum class Rows { Scrollable, ForwardOnly };

    // Runs text (after engineSql) with values bound to its '?' placeholders; throws on failure with
    // failureLead (or a general text) before the engine's message. A unique-key collision throws
    // DuplicateKeyError. On PostgreSQL the statement is libpq's unnamed one: nothing outlives it on the
    // server, as a connection pooler needs. Finish the returned query as soon as it is read: an SQLite
    // statement that is left open keeps its snapshot, a forward-only one on PostgreSQL its connection.
    QSqlQuery exec(const QString &text, const QVariantList &values = {}, const QString &failureLead = {},
                   Rows rows = Rows::Scrollable);

    // Runs text (after engineSql) with values bound to its '?' placeholders and hands every result row to
    // onRow, in order. The rows are read through the engine's own library on this connection, without a
    // QVariant per value: the path for large results. Failures throw as exec does. On PostgreSQL no other
    // query may be reading rows on this connection at the same time (that throws DatabaseError).
    using RowHandler = std::function<void(const ResultRow &)>;
    void readRows(const QString &text, const QVariantList &values, const RowHandler &onRow,
                  const QString &failureLead = {});

    // A value bound as this connection's engine stores it (SqlDialect::bindable).
    QVariant bindable(const QVariant &value) const;

    // The libpq keyword that a PostgreSQL connection-string key stands for (Pwd and Pass_word mean
    // password, User ID means user, ...); empty for a key that libpq does not know.
    static QString libpqKeyword(const QString &key);

    // Throws the DatabaseError (DuplicateKeyError for a unique-key collision) for a failed engine call:
    // lead, a colon, the engine's message; passwords of the connection string are hidden.
    [[noreturn]] void fail(const QString &lead, const QSqlError &error) const;

    QSqlDatabase handle() const;

    // Held around every call that waits for the server's answer: on PostgreSQL a server that has not
    // answered within its statement_timeout and a few seconds more is given up, and the call fails
    // as with a lost connection. Nothing happens on SQLite.
    ServerWatchdog::Scope boundedWait() const;

    // The statement that bounds statements and lock waits for the rest of the open transaction on
    // PostgreSQL; empty where nothing is to be set.
    QString transactionLimits() const { return m_transactionLimits; }

private:
    void openSqlite(const ConnectionString &settings);
    void openPostgres(const ConnectionString &settings);
    QSqlDatabase addConnection(const QString &driver);
    void setServerLimits(const QString &givenOptions);
    void readAnswerLimit();
    void requireOpen() const;
    QVariantList bindableValues(const QVariantList &values) const;
    static QString generalFailureLead();

    QString m_connectionName;
    QString m_connectionString;
    QString m_baseDirectory;
    ConnectionString m_settings;    // parsed at open; its passwords are hidden from every message
    Engine m_engine = Engine::None;
    Access m_access = Access::Read;
    std::unique_ptr<ServerWatchdog> m_watchdog;     // PostgreSQL only
    std::chrono::milliseconds m_answerLimit{0};      // 0: wait as long as the server takes
    QString m_transactionLimits;
};
