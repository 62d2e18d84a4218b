#pragma once

#include "connectionstring.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <functional>

class QSqlError;
class ResultRow;

// The connection component: a connection string in the ADO form of "plattwart.ini", opened on
// SQLite (Provider=SQLite) or PostgreSQL (Provider=PostgreSQL) through Qt SQL.
// Every failure throws DatabaseError with a German message that never shows a password.
// Queries and tables made on a Database must be closed or destroyed before it.
class Database
{
public:
    enum class Engine { None, SQLite, PostgreSQL };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    // Directory against which a relative SQLite "Data Source" is resolved.
    void setBaseDirectory(const QString &directory);

    // Opens the connection (closing it first when open). An SQLite file must exist: nothing is created.
    void open();
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }

    // The query text for this engine: #MM/DD/YYYY# literals outside quotes become the engine's date
    // literal. Throws DatabaseError for a literal that names no valid day.
    QString engineSql(const QString &text) const;
    static QString engineSql(const QString &text, Engine engine);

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

    // Converts a value for binding: QDate becomes 'YYYY-MM-DD' text on SQLite (a date on PostgreSQL),
    // QTime becomes 'HH:MM:SS' text on both engines.
    QVariant bindable(const QVariant &value) const;
    static QVariant bindable(const QVariant &value, Engine engine);

    // A read Datum / Zeit value as a date or time, whether the engine gave text or its native type;
    // a null or unreadable value gives an invalid QDate / QTime.
    static QDate dateFromValue(const QVariant &value);
    static QTime timeFromValue(const QVariant &value);

    // Throws the DatabaseError (DuplicateKeyError for a unique-key collision) for a failed engine call:
    // lead, a colon, the engine's message; passwords of the connection string are hidden.
    [[noreturn]] void fail(const QString &lead, const QSqlError &error) const;

    QSqlDatabase handle() const;

private:
    void openSqlite(const ConnectionString &settings);
    void openPostgres(const ConnectionString &settings);
    QSqlDatabase addConnection(const QString &driver);
    void requireOpen() const;
    QVariantList bindableValues(const QVariantList &values) const;
    static QString generalFailureLead();

    QString m_connectionName;
    QString m_connectionString;
    QString m_baseDirectory;
    ConnectionString m_settings;    // parsed at open; its passwords are hidden from every message
    Engine m_engine = Engine::None;
};
