// Database::readRows on PostgreSQL: PQexecParams with text results on Qt's connection.
#include "enginerows.h"

#include "enginehandle.h"

#include "plattwarterror.h"
#include "resultrow.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <libpq-fe.h>

#include <memory>
#include <vector>

namespace {

// Type OIDs of PostgreSQL's floating-point and numeric types, whose text a fraction may be.
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid numericOid = 1700;

// Throws when enginehandle gives no PGconn for the database's handle, so the callers never work
// with a null connection.
PGconn *connectionOf(const Database &database)
{
    PGconn *connection = enginehandle::postgres(database.handle());
    if (!connection)
        throw DatabaseError(QStringLiteral("Der PostgreSQL-Treiber gibt seine Verbindung nicht heraus."));
    return connection;
}

// Result frees its PGresult with PQclear when it leaves scope, including when fail throws.
struct ResultClearer
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// Uses the result's message, or the connection's when there is no result or its message is empty;
// the SQLSTATE can only come from a result. Declared noreturn, so readPostgres never continues
// past the call.
[[noreturn]] void fail(const enginerows::Request &request, PGconn *connection, const PGresult *result)
{
    const char *message = result ? PQresultErrorMessage(result) : "";
    if (!*message)
        message = PQerrorMessage(connection);
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    request.database.fail(request.failureLead,
                          QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(message),
                                    QSqlError::StatementError, QString::fromLatin1(state)));
}

// Qt's '?' placeholders as PostgreSQL's $1, $2, …; quoted text stays as it is.
QByteArray numberedPlaceholders(const QByteArray &sql)
{
    // Placeholders are numbered from 1, left to right, matching their position in the bound
    // values: "b = ? AND c = '?'" becomes "b = $1 AND c = '?'".
    QByteArray result;
    result.reserve(sql.size() + 16);
    char quote = 0;
    int number = 0;
    for (const char c : sql) {
        // A doubled quote such as '' closes the quote and reopens it at once, so text like 'it''s
        // ?' stays quoted throughout.
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            result += '$' + QByteArray::number(++number);
            continue;
        }
        result += c;
    }
    return result;
}

// The bound values as libpq's parameters: text, except a byte array, which goes as binary.
class Parameters
{
public:
    explicit Parameters(const QVariantList &values)
    {
        m_texts.reserve(std::size_t(values.size()));
        for (const QVariant &value : values) {
            // Format 1 sends a byte array as binary and 0 sends everything else as text.
            m_formats.push_back(value.typeId() == QMetaType::QByteArray ? 1 : 0);
            m_isNull.push_back(value.isNull());
            m_texts.push_back(text(value));
        }
        // The pointers are taken only after m_texts holds every text; a null value passes nullptr,
        // which libpq sends as SQL NULL.
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            m_values.push_back(m_isNull[i] ? nullptr : m_texts[i].constData());
            m_lengths.push_back(int(m_texts[i].size()));
        }
    }

    int count() const { return int(m_values.size()); }
    const char *const *values() const { return m_values.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    static QByteArray text(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate).toUtf8();
        case QMetaType::QDateTime:
            // ISODateWithMs keeps the milliseconds of the timestamp.
            return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        case QMetaType::QByteArray:
            return value.toByteArray();
        default:
            return value.toString().toUtf8();
        }
    }

    std::vector<QByteArray> m_texts;
    std::vector<bool> m_isNull;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

class PostgresRow final : public ResultRow
{
public:
    explicit PostgresRow(const PGresult *result)
        : m_result(result)
        , m_columns(PQnfields(result))
    {
    }

    // One row object is reused for each row index. m_result is borrowed, not owned, and is valid
    // only while readPostgres's Result lives.
    void moveTo(int row) { m_row = row; }

    bool isNull(int column) const override
    {
        requireColumn(column, m_columns);
        return PQgetisnull(m_result, m_row, column) != 0;
    }

    QByteArrayView utf8(int column) const override
    {
        requireColumn(column, m_columns);
        return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
    }

    std::optional<qint64> integer(int column) const override
    {
        if (isNull(column))
            return std::nullopt;
        const QByteArrayView text = utf8(column);
        const Oid type = PQftype(m_result, column);
        // Text of a float or numeric column, such as "2.5", is read as a double and passed to
        // roundedInteger; other types go to integerFromText.
        if (type == float4Oid || type == float8Oid || type == numericOid) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            return ok ? roundedInteger(number) : std::nullopt;
        }
        return integerFromText(text);
    }

private:
    const PGresult *m_result;
    int m_columns;
    int m_row = 0;
};

} // namespace

namespace enginerows {

void readPostgres(const Request &request)
{
    PGconn *connection = connectionOf(request.database);
    // libpq would silently drop the rows that another query is still reading on this connection.
    if (PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
        throw DatabaseError(request.failureLead +
                            QStringLiteral(": Auf der Verbindung liest noch eine andere Abfrage ihre Zeilen."));
    }
    const Parameters parameters(request.values);
    const QByteArray sql = parameters.count() > 0 ? numberedPlaceholders(request.sql) : request.sql;
    // The scope lasts until the function returns, so it covers both PQexecParams and the row loop.
    const ServerWatchdog::Scope answer = request.database.boundedWait();
    // A null type array leaves the parameter types for the server to infer, and the final 0 asks
    // for the results as text.
    const Result result(PQexecParams(connection, sql.constData(), parameters.count(), nullptr, parameters.values(),
                                     parameters.lengths(), parameters.formats(), 0));
    const ExecStatusType status = PQresultStatus(result.get());
    // A command that returns no rows, such as an INSERT, ends here without calling onRow.
    if (status == PGRES_COMMAND_OK)
        return;
    if (status != PGRES_TUPLES_OK)
        fail(request, connection, result.get());
    // The row views point into the result, which is cleared on return, so onRow must copy anything
    // it keeps.
    PostgresRow row(result.get());
    const int rows = PQntuples(result.get());
    for (int i = 0; i < rows; ++i) {
        row.moveTo(i);
        request.onRow(row);
    }
}

} // namespace enginerows
