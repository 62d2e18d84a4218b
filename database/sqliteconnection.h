#pragma once

#include "engineconnection.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A connection to an SQLite database file through SQLite's C API, on the platform's file system
// (sqlitevfs). A busy database is waited for half a minute before a statement fails.
class SqliteConnection final : public EngineConnection
{
public:
    // Opens the database file at path for reading and writing, never creating one, and checks that it
    // is a database; throws DatabaseError with the lead of opening and the path.
    static std::shared_ptr<SqliteConnection> open(const QString &path, const ConnectionString &settings);
    ~SqliteConnection() override;

    QueryResult exec(const QByteArray &sql, const QVariantList &values, const QString &failureLead,
                     QueryResult::Rows rows) override;
    void readRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                  const QString &failureLead) override;

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;
    class StatementRows;

    SqliteConnection(sqlite3 *handle, const ConnectionString &settings);
    // The one statement of sql with values bound; empty for a text without a statement.
    Statement prepare(const QByteArray &sql, const QVariantList &values, const QString &failureLead) const;
    // Throws the failure of the last call on this connection.
    [[noreturn]] void fail(const QString &lead) const;

    sqlite3 *m_handle;
};
