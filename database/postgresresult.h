#pragma once

#include "postgresstatement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

// A statement's result on PostgreSQL as a QSqlQuery: the statement runs through postgres::run, so no named
// statement is left on the server. Whole, it holds every row and can go back; streamed (forward-only), it
// holds one row at a time and keeps the connection until the last row is read or the query is finished.
// Values come as Qt's driver gives them: integers, double for floating-point and numeric, QDate, QTime,
// bool, and text for every other type.
class PostgresResult final : public QSqlResult
{
public:
    // Runs sql (with '?' placeholders) with values bound; throws as Database::exec does.
    static QSqlQuery query(const Database &database, const QByteArray &sql, const QVariantList &values,
                           const QString &failureLead, postgres::Rows rows);
    ~PostgresResult() override;

protected:
    QVariant data(int column) override;
    bool isNull(int column) override;
    bool reset(const QString &query) override;
    bool fetch(int row) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    PostgresResult(const QSqlDriver *driver, PGconn *connection, postgres::Result result, postgres::Rows rows);
    // Streamed: makes the next row the current one; false at the end, with lastError() set on a failure.
    bool fetchStreamed();
    void endStream();
    int rowInResult() const;

    PGconn *m_connection;
    postgres::Result m_result;      // whole: every row; streamed: the current row
    postgres::Result m_pending;     // streamed: the first row, read before the first fetch
    const bool m_whole;
    bool m_streaming;               // rows are still to come from the connection
    QSqlRecord m_record;
};
