#pragma once

#include "connectionstring.h"
#include "queryresult.h"
#include "sqldialect.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class EngineConnection;
class ResultRow;

// The connection component: a connection string in the ADO form of "plattwart.ini", opened on
// SQLite (Provider=SQLite) or PostgreSQL (Provider=PostgreSQL) through the engine's own C library
// (SQLite's C API, libpq), whose handle it keeps to itself.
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
    // Closes the connection; a forward-only result that is still being read keeps it until it ends.
    void close();
    bool isOpen() const;
    // Opened, but lost since (a server restarted or gone): only opening it again helps.
    bool isLost() const;
    Engine engine() const { return m_engine; }

    // The query text for this connection's engine (SqlDialect::engineSql).
    QString engineSql(const QString &text) const;

    // How a result's rows are read: all at once, so that it can go back and tell its size, or one at a
    // time from first to last, holding only the current one.
    using Rows = QueryResult::Rows;

    // Runs text (after engineSql) with values bound to its '?' placeholders; throws on failure with
    // failureLead (or a general text) before the engine's message. A unique-key collision throws
    // DuplicateKeyError. On PostgreSQL the statement is libpq's unnamed one: nothing outlives it on the
    // server, as a connection pooler needs. A scrollable result has read its rows and holds nothing of the
    // engine. Finish a forward-only one as soon as it is read: on SQLite its statement keeps its snapshot
    // of the file, on PostgreSQL it keeps the connection.
    QueryResult exec(const QString &text, const QVariantList &values = {}, const QString &failureLead = {},
                     Rows rows = Rows::Scrollable);

    // Runs text (after engineSql) with values bound to its '?' placeholders and hands every result row to
    // onRow, in order. The rows are read through the engine's own library without a QVariant per value:
    // the path for large results. Failures throw as exec does. On PostgreSQL no other query may be reading
    // rows on this connection at the same time (that throws DatabaseError).
    using RowHandler = std::function<void(const ResultRow &)>;
    void readRows(const QString &text, const QVariantList &values, const RowHandler &onRow,
                  const QString &failureLead = {});

    // A value bound as this connection's engine stores it (SqlDialect::bindable).
    QVariant bindable(const QVariant &value) const;

    // The libpq keyword that a PostgreSQL connection-string key stands for (Pwd and Pass_word mean
    // password, User ID means user, ...); empty for a key that libpq does not know.
    static QString libpqKeyword(const QString &key);

    // The statement that bounds statements and lock waits for the rest of the open transaction on
    // PostgreSQL; empty where nothing is to be set.
    QString transactionLimits() const;

private:
    void openSqlite(const ConnectionString &settings);
    void openPostgres(const ConnectionString &settings);
    EngineConnection &openConnection() const;
    QVariantList bindableValues(const QVariantList &values) const;
    static QString leadOrGeneral(const QString &failureLead);

    QString m_connectionString;
    QString m_baseDirectory;
    ConnectionString m_settings;    // parsed at open; its passwords are hidden from every message
    Engine m_engine = Engine::None;
    Access m_access = Access::Read;
    std::shared_ptr<EngineConnection> m_connection;
};
