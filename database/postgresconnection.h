#pragma once

#include "engineconnection.h"
#include "serverwatchdog.h"

#include <QHash>

#include <libpq-fe.h>

#include <chrono>
#include <memory>

// A connection to a PostgreSQL server through libpq. Every statement is libpq's unnamed one with its
// values bound, so nothing named outlives it on the server, as a pooler that hands each transaction another
// server connection (PgBouncer in transaction mode) needs. A server that has not answered within its
// statement_timeout and a few seconds more is given up (ServerWatchdog), as with a lost connection.
class PostgresConnection final : public EngineConnection
{
public:
    // Connects with libpq's parameters (keyword to value), keep-alives and a connect timeout unless they
    // name their own; throws DatabaseError with lead and libpq's message.
    static std::shared_ptr<PostgresConnection> open(QHash<QString, QString> parameters, const QString &lead,
                                                    const ConnectionString &settings);
    ~PostgresConnection() override;

    QueryResult exec(const QByteArray &sql, const QVariantList &values, const QString &failureLead,
                     QueryResult::Rows rows) override;
    void readRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                  const QString &failureLead) override;
    QString transactionLimits() const override { return m_transactionLimits; }
    bool isLost() const override;

private:
    struct ResultClearer
    {
        void operator()(PGresult *result) const { PQclear(result); }
    };
    using Result = std::unique_ptr<PGresult, ResultClearer>;
    class WholeRows;
    class StreamedRows;
    // Whole: every row in one result. Streamed: libpq's single-row mode, a result for each row.
    enum class Reading { Whole, Streamed };

    PostgresConnection(PGconn *handle, const ConnectionString &settings);
    void setServerLimits(const QString &givenOptions);
    void readAnswerLimit();
    void askForIsoDates();
    // Runs sql with values bound to its '?' placeholders; returns the whole result, or the first one of
    // a streamed statement. Throws for a refused statement, and while another one is streaming its rows.
    Result run(const QByteArray &sql, const QVariantList &values, const QString &failureLead, Reading reading);
    // Hands each row of sql's whole result to onRow.
    void readAllRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                     const QString &failureLead);
    // The next result of the streamed statement; none after its last.
    Result nextResult();
    // Reads the rest of a streamed statement, so that the connection takes the next one.
    void drain();
    ServerWatchdog::Scope boundedWait();
    // Throws the failure of result, or of the connection where result tells none.
    [[noreturn]] void fail(const QString &lead, const PGresult *result) const;

    PGconn *m_handle;
    ServerWatchdog m_watchdog;
    std::chrono::milliseconds m_answerLimit{0};     // 0: wait as long as the server takes
    QString m_transactionLimits;
};
