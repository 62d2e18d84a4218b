/*
 * Runs statements through libpq on Qt's connection. run gets the connection, refuses while another
 * statement still reads its rows, and builds the parameters. It then renumbers the placeholders,
 * and either waits for the whole result or sends the statement and switches to single-row mode,
 * returning the first row. A failure reaches fail, which throws through Database::fail; a streamed
 * statement's connection is drained first. PostgresResult's streaming also uses drain and
 * succeeded.
 */
#include "postgresstatement.h"

#include "database.h"
#include "enginehandle.h"
#include "plattwarterror.h"
#include "sqldialect.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QVariant>

#include <vector>

namespace {

// Qt's '?' placeholders as PostgreSQL's $1, $2, …; quoted text stays as it is.
QByteArray numberedPlaceholders(const QByteArray &sql)
{
    // rewriteOutsideQuotes calls the lambda at each position. A return of 0 keeps the character,
    // and a return of 1 swaps the '?' for $n, so "a = ? and b = '?'" becomes "a = $1 and b = '?'".
    int number = 0;
    const auto numberPlaceholder = [&number](const QString &text, qsizetype i, QString &result) -> qsizetype {
        if (text.at(i) != QLatin1Char('?'))
            return 0;
        result += QLatin1Char('$') + QString::number(++number);
        return 1;
    };
    return SqlDialect::rewriteOutsideQuotes(QString::fromUtf8(sql), numberPlaceholder).toUtf8();
}

// The bound values as libpq's parameters: text, except a byte array, which goes as binary.
class Parameters
{
public:
    // The second pass takes the pointers only once m_texts holds every value's bytes.
    explicit Parameters(const QVariantList &values)
    {
        m_texts.reserve(std::size_t(values.size()));
        for (const QVariant &value : values) {
            // Format 1 sends a byte array as binary, with no escaping. libpq reads the lengths
            // only for binary parameters.
            m_formats.push_back(value.typeId() == QMetaType::QByteArray ? 1 : 0);
            m_isNull.push_back(value.isNull());
            m_texts.push_back(text(value));
        }
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            // libpq takes a null pointer as SQL NULL, whatever text() made for that value.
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
            // The server's boolean input accepts "true" and "false".
            return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate).toUtf8();
        case QMetaType::QDateTime:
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

} // namespace

namespace postgres {

void drain(PGconn *connection)
{
    // PQgetResult returns null once every result of the statement has been read; each one it
    // returns is cleared here.
    while (PGresult *rest = PQgetResult(connection))
        PQclear(rest);
}

PGconn *connectionOf(const Database &database)
{
    PGconn *connection = enginehandle::postgres(database.handle());
    if (!connection)
        throw DatabaseError(QStringLiteral("Der PostgreSQL-Treiber gibt seine Verbindung nicht heraus."));
    return connection;
}

Result run(const Database &database, const QByteArray &sql, const QVariantList &values,
           const QString &failureLead, Rows rows)
{
    PGconn *connection = connectionOf(database);
    // libpq would silently drop the rows that another statement is still reading on this connection.
    if (PQtransactionStatus(connection) == PQTRANS_ACTIVE) {
        throw DatabaseError(failureLead +
                            QStringLiteral(": Auf der Verbindung liest noch eine andere Abfrage ihre Zeilen."));
    }
    const Parameters parameters(values);
    // With no values, the text goes unchanged and any '?' in it stays.
    const QByteArray text = parameters.count() > 0 ? numberedPlaceholders(sql) : sql;
    Result result;
    const ServerWatchdog::Scope answer = database.boundedWait();
    if (rows == Rows::Whole) {
        // A null type array lets the server infer each parameter's type; the final 0 asks for
        // results in text form.
        result.reset(PQexecParams(connection, text.constData(), parameters.count(), nullptr, parameters.values(),
                                  parameters.lengths(), parameters.formats(), 0));
    } else {
        // A failed send has no result, so fail reads the connection's message.
        if (!PQsendQueryParams(connection, text.constData(), parameters.count(), nullptr, parameters.values(),
                               parameters.lengths(), parameters.formats(), 0))
            fail(database, failureLead, connection, nullptr);
        // libpq accepts single-row mode only right after sending and before the first PQgetResult.
        PQsetSingleRowMode(connection);
        result.reset(PQgetResult(connection));
    }
    if (!succeeded(result.get())) {
        // The rest of a streamed statement is read first, so the connection can take the next
        // statement after the throw.
        if (rows == Rows::Streamed)
            drain(connection);
        fail(database, failureLead, connection, result.get());
    }
    return result;
}

bool succeeded(const PGresult *result)
{
    switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_SINGLE_TUPLE:
        // PQresultStatus reports a null result as a fatal error, so this check only guards the
        // listed statuses.
        return result != nullptr;
    default:
        return false;
    }
}

void fail(const Database &database, const QString &failureLead, PGconn *connection, const PGresult *result)
{
    // Without a result, or when its message is empty, the connection's message is used; the
    // SQLSTATE can only come from a result.
    const char *message = result ? PQresultErrorMessage(result) : "";
    if (!*message)
        message = PQerrorMessage(connection);
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    database.fail(failureLead, QSqlError(QStringLiteral("Unable to create query"), QString::fromUtf8(message),
                                         QSqlError::StatementError, QString::fromLatin1(state)));
}

} // namespace postgres
