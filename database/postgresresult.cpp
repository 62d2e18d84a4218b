/*
 * Wraps a libpq result from postgres::run as a QSqlResult, so that QSqlQuery can walk it. query()
 * runs the statement, and the private constructor then picks one of two modes. Whole mode keeps
 * one PGresult and uses the QSqlResult position as its row number. Streamed mode keeps only the
 * current single-row result: m_pending holds the first row that run already read, and
 * fetchStreamed pulls each later row from the connection with PQgetResult. endStream must drain
 * the connection before it can take another statement, so the destructor and detachFromResultSet
 * both call it.
 */
#include "postgresresult.h"

#include "database.h"

#include <QDate>
#include <QSqlError>
#include <QSqlField>
#include <QTime>

#include <cstdlib>

namespace {

// Maps a column's type OID to the Qt type that valueOf parses into and that recordOf declares; any
// OID not listed here becomes QString.
QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case postgres::boolOid:
        return QMetaType(QMetaType::Bool);
    case postgres::int2Oid:
    case postgres::int4Oid:
        return QMetaType(QMetaType::Int);
    case postgres::int8Oid:
        return QMetaType(QMetaType::LongLong);
    case postgres::float4Oid:
    case postgres::float8Oid:
    case postgres::numericOid:
        return QMetaType(QMetaType::Double);
    case postgres::dateOid:
        return QMetaType(QMetaType::QDate);
    case postgres::timeOid:
        return QMetaType(QMetaType::QTime);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A value in the server's text form (ISO dates and times, as Qt's driver sets the connection up).
QVariant valueOf(const char *text, int length, Oid type)
{
    const QMetaType metaType = metaTypeOf(type);
    switch (metaType.id()) {
    case QMetaType::Bool:
        // libpq's text form of a boolean is "t" or "f", so the first character decides.
        return text[0] == 't';
    case QMetaType::Int:
        // libpq ends every value with a NUL, so strtol stops there even though length is not
        // passed.
        return int(std::strtol(text, nullptr, 10));
    case QMetaType::LongLong:
        return qlonglong(std::strtoll(text, nullptr, 10));
    case QMetaType::Double:
        // numeric also lands here, so a numeric with more significant digits than a double holds
        // comes back rounded.
        return QByteArrayView(text, length).toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QLatin1String(text, length), Qt::ISODate);
    case QMetaType::QTime:
        // ISODateWithMs also accepts the fractional seconds the server may send, as in
        // "12:34:56.789".
        return QTime::fromString(QLatin1String(text, length), Qt::ISODateWithMs);
    default:
        return QString::fromUtf8(text, length);
    }
}

// Gives only names and types; the constructor builds it once, so record() still answers after a
// streamed result has dropped its rows.
QSqlRecord recordOf(const PGresult *result)
{
    QSqlRecord record;
    for (int column = 0; column < PQnfields(result); ++column) {
        QSqlField field(QString::fromUtf8(PQfname(result, column)), metaTypeOf(PQftype(result, column)));
        record.append(field);
    }
    return record;
}

} // namespace

// run throws for a refused statement, so a query object is only built around a successful result.
QSqlQuery PostgresResult::query(const Database &database, const QByteArray &sql, const QVariantList &values,
                                const QString &failureLead, postgres::Rows rows)
{
    postgres::Result result = postgres::run(database, sql, values, failureLead, rows);
    return QSqlQuery(new PostgresResult(database.handle().driver(), postgres::connectionOf(database),
                                        std::move(result), rows));
}

PostgresResult::PostgresResult(const QSqlDriver *driver, PGconn *connection, postgres::Result result,
                               postgres::Rows rows)
    : QSqlResult(driver)
    , m_connection(connection)
    , m_whole(rows == postgres::Rows::Whole)
    , m_streaming(!m_whole)
{
    // Reads the status before result may be moved away below.
    const ExecStatusType status = PQresultStatus(result.get());
    m_record = recordOf(result.get());
    // A statement that returns no rows, such as an UPDATE, gives PGRES_COMMAND_OK and so is not a
    // select.
    setSelect(status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE);
    // Streamed rows are dropped once they are passed, so the query cannot go back.
    setForwardOnly(!m_whole);
    setActive(true);
    setAt(QSql::BeforeFirstRow);
    if (m_whole)
        m_result = std::move(result);
    else if (status == PGRES_SINGLE_TUPLE)
        m_pending = std::move(result);
    else
        endStream();
}

PostgresResult::~PostgresResult()
{
    endStream();
}

QVariant PostgresResult::data(int column)
{
    // rowInResult gives -1 before the first or after the last row, or without a result, so every
    // such case returns an invalid QVariant.
    const int row = rowInResult();
    if (row < 0 || column < 0 || column >= PQnfields(m_result.get()))
        return {};
    const Oid type = PQftype(m_result.get(), column);
    // A NULL still carries its column's type, as a null QVariant of that type.
    if (PQgetisnull(m_result.get(), row, column))
        return QVariant(metaTypeOf(type));
    return valueOf(PQgetvalue(m_result.get(), row, column), PQgetlength(m_result.get(), row, column), type);
}

bool PostgresResult::isNull(int column)
{
    const int row = rowInResult();
    return row < 0 || column < 0 || column >= PQnfields(m_result.get())
        || PQgetisnull(m_result.get(), row, column);
}

bool PostgresResult::reset(const QString &)
{
    // The statement ran when the result was made; running another one takes a new result.
    return false;
}

// Streamed mode only moves one step forward. With at() at 3, fetch(4) reads the next row, while
// fetch(2) or fetch(5) returns false.
bool PostgresResult::fetch(int row)
{
    if (!m_whole)
        return row == at() + 1 && fetchStreamed();
    if (!m_result || row < 0 || row >= PQntuples(m_result.get()))
        return false;
    setAt(row);
    return true;
}

bool PostgresResult::fetchFirst()
{
    // Streamed mode can only take its first row while no row has been read yet.
    return m_whole ? fetch(0) : at() == QSql::BeforeFirstRow && fetchStreamed();
}

// fetchStreamed clears m_result at the end, so the loop keeps each row it reads in last. For rows
// 0 to 4 with at() at 1, it reads 2, 3 and 4, then the next call ends the stream; row 4 is
// restored and at() is set to 4. When no further row comes, or a row fails, the result is false.
bool PostgresResult::fetchLast()
{
    if (!m_whole) {
        postgres::Result last;
        int lastRow = at();
        while (fetchStreamed()) {
            last = std::move(m_result);
            lastRow = at();
        }
        if (!last || lastError().isValid())
            return false;
        m_result = std::move(last);
        setAt(lastRow);
        return true;
    }
    return m_result && fetch(PQntuples(m_result.get()) - 1);
}

int PostgresResult::size()
{
    // A streamed result's row count is unknown until every row has been read, and a statement
    // without rows has none; both give -1.
    return m_whole && isSelect() && m_result ? PQntuples(m_result.get()) : -1;
}

int PostgresResult::numRowsAffected()
{
    // PQcmdTuples gives an empty string for a command that reports no count, and atoi turns that
    // into 0. A streamed result past its end has no m_result and gives -1.
    return m_result ? std::atoi(PQcmdTuples(m_result.get())) : -1;
}

QSqlRecord PostgresResult::record() const
{
    return m_record;
}

void PostgresResult::detachFromResultSet()
{
    // Frees the connection for the next statement before the rows are dropped.
    endStream();
    m_result.reset();
}

bool PostgresResult::fetchStreamed()
{
    // The first row that run read comes first; only after it are rows read from the connection,
    // and only while the stream is still open.
    postgres::Result next = std::move(m_pending);
    if (!next && m_streaming)
        next.reset(PQgetResult(m_connection));
    // In single-row mode the rows end with a zero-row PGRES_TUPLES_OK, and a failure ends them
    // too. Only a failure sets lastError, with its SQLSTATE.
    if (!next || PQresultStatus(next.get()) != PGRES_SINGLE_TUPLE) {
        if (next && !postgres::succeeded(next.get())) {
            setLastError(QSqlError(QStringLiteral("Unable to fetch row"),
                                   QString::fromUtf8(PQresultErrorMessage(next.get())), QSqlError::StatementError,
                                   QString::fromLatin1(PQresultErrorField(next.get(), PG_DIAG_SQLSTATE))));
        }
        endStream();
        m_result.reset();
        setAt(QSql::AfterLastRow);
        return false;
    }
    m_result = std::move(next);
    // The position goes from BeforeFirstRow to 0, then up by one for each row.
    setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
    return true;
}

void PostgresResult::endStream()
{
    // drain reads until PQgetResult returns null. Setting m_streaming to false lets a second call,
    // such as the destructor's after detachFromResultSet, pass without touching the connection.
    m_pending.reset();
    if (m_streaming)
        postgres::drain(m_connection);
    m_streaming = false;
}

int PostgresResult::rowInResult() const
{
    // QSql::BeforeFirstRow and AfterLastRow are both negative. Each streamed result holds its
    // single row at index 0.
    if (!m_result || at() < 0)
        return -1;
    return m_whole ? at() : 0;
}
