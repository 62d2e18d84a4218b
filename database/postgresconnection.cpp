#include "postgresconnection.h"

#include "connectfailure.h"
#include "failurecause.h"
#include "openfailure.h"
#include "plattwarterror.h"
#include "postgresparameters.h"
#include "postgresrow.h"
#include "rowsource.h"

#include <QStringList>

#include <vector>

namespace {

// A PostgreSQL server that does not answer fails the connection after this many seconds.
constexpr int defaultConnectTimeoutSeconds = 10;
const std::pair<const char *, const char *> keepAliveDefaults[] = {
    {"keepalives", "1"}, {"keepalives_idle", "10"}, {"keepalives_interval", "5"}, {"keepalives_count", "3"},
    {"tcp_user_timeout", "30000"},
};

// Bounds that let no statement, lock wait or half-done transaction keep a run waiting for more than
// about half a minute. They are set for each transaction (SET LOCAL), not for the session, since a
// transaction pooler hands the next transaction another server session and rejects startup options.
// A setting that the connection string's Options name ("-c lock_timeout=1s") is left as given.
struct ServerLimit
{
    const char *name;
    std::chrono::seconds value;
};
constexpr ServerLimit statementLimit{"statement_timeout", std::chrono::seconds(30)};
constexpr ServerLimit serverLimits[] = {
    statementLimit,
    {"lock_timeout", std::chrono::seconds(15)},
    {"idle_in_transaction_session_timeout", std::chrono::seconds(30)},
};
// How long past its statement_timeout a server that does not answer is waited for.
constexpr std::chrono::seconds answerGrace(5);

// The server's notices and warnings (a ROLLBACK without a transaction, say) are no failures; the user
// sees the German errors alone.
void ignoreNotice(void *, const char *)
{
}

// Whether a result holds rows or the end of a statement, not a failure.
bool succeeded(const PGresult *result)
{
    switch (PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_SINGLE_TUPLE:
        return result != nullptr;
    default:
        return false;
    }
}

void readValues(const PostgresRow &row, QVariantList &values)
{
    values.clear();
    for (int column = 0; column < row.columnCount(); ++column)
        values.append(row.value(column));
}

} // namespace

// The rows of a whole result.
class PostgresConnection::WholeRows final : public RowSource
{
public:
    explicit WholeRows(Result result)
        : m_result(std::move(result))
        , m_row(m_result.get())
        , m_rows(PQntuples(m_result.get()))
    {
    }

    bool fetch(QVariantList &row) override
    {
        if (m_next >= m_rows)
            return false;
        m_row.moveTo(m_next++);
        readValues(m_row, row);
        return true;
    }

private:
    Result m_result;
    PostgresRow m_row;
    int m_rows;
    int m_next = 0;
};

// The rows of a streamed statement, one result each. It holds the connection until the last row is read
// or it is destroyed, and reads the rest of the statement then.
class PostgresConnection::StreamedRows final : public RowSource
{
public:
    StreamedRows(std::shared_ptr<PostgresConnection> connection, Result first, const QString &failureLead)
        : m_connection(std::move(connection))
        , m_pending(std::move(first))
        , m_failureLead(failureLead)
    {
    }

    ~StreamedRows() override { end(); }

    bool fetch(QVariantList &row) override
    {
        Result next = m_pending ? std::move(m_pending) : (m_streaming ? m_connection->nextResult() : Result());
        if (next && PQresultStatus(next.get()) == PGRES_SINGLE_TUPLE) {
            readValues(PostgresRow(next.get()), row);
            return true;
        }
        end();
        if (next && !succeeded(next.get()))
            m_connection->fail(m_failureLead, next.get());
        return false;
    }

private:
    void end()
    {
        if (m_streaming)
            m_connection->drain();
        m_streaming = false;
    }

    std::shared_ptr<PostgresConnection> m_connection;
    Result m_pending;       // the first row's result, read when the statement ran
    QString m_failureLead;
    bool m_streaming = true;
};

PostgresConnection::PostgresConnection(PGconn *handle, const ConnectionString &settings)
    : EngineConnection(settings)
    , m_handle(handle)
{
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_handle);
}

std::shared_ptr<PostgresConnection> PostgresConnection::open(QHash<QString, QString> parameters, const QString &lead,
                                                             const ConnectionString &settings)
{
    if (!parameters.contains(QStringLiteral("connect_timeout")))
        parameters.insert(QStringLiteral("connect_timeout"), QString::number(defaultConnectTimeoutSeconds));
    for (const auto &[keyword, value] : keepAliveDefaults) {
        if (!parameters.contains(QLatin1String(keyword)))
            parameters.insert(QLatin1String(keyword), QLatin1String(value));
    }
    // Values go and come as UTF-8, whatever the server's or the login's encoding.
    parameters.insert(QStringLiteral("client_encoding"), QStringLiteral("UTF8"));

    std::vector<QByteArray> texts;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        texts.push_back(it.key().toUtf8());
        texts.push_back(it.value().toUtf8());
    }
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (std::size_t i = 0; i < texts.size(); i += 2) {
        keywords.push_back(texts[i].constData());
        values.push_back(texts[i + 1].constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: the database name is a name, never a connection string of its own.
    const std::shared_ptr<PostgresConnection> connection(
        new PostgresConnection(PQconnectdbParams(keywords.data(), values.data(), 0), settings));
    if (PQstatus(connection->m_handle) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(connection->m_handle));
        connection->EngineConnection::fail(lead, connectfailure::cause(message), message, false);
    }
    PQsetNoticeProcessor(connection->m_handle, ignoreNotice, nullptr);
    connection->setServerLimits(parameters.value(QStringLiteral("options")));
    connection->askForIsoDates();
    return connection;
}

void PostgresConnection::setServerLimits(const QString &givenOptions)
{
    QStringList calls;
    for (const ServerLimit &limit : serverLimits) {
        if (!givenOptions.contains(QLatin1String(limit.name))) {
            calls.append(QStringLiteral("set_config('%1', '%2s', true)")
                             .arg(QLatin1String(limit.name)).arg(limit.value.count()));
        }
    }
    m_transactionLimits = calls.isEmpty() ? QString() : QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
    if (givenOptions.contains(QLatin1String(statementLimit.name)))
        readAnswerLimit();
    else
        m_answerLimit = statementLimit.value + answerGrace;
}

// The statement_timeout that the connection string's Options set decides how long an answer is waited for.
void PostgresConnection::readAnswerLimit()
{
    m_answerLimit = std::chrono::seconds(defaultConnectTimeoutSeconds);
    const Result result = run("SELECT setting::bigint FROM pg_settings WHERE name = 'statement_timeout'", {},
                              openfailure::lead(), Reading::Whole);
    const qlonglong statementTimeoutMs =
        PQntuples(result.get()) > 0 ? QByteArrayView(PQgetvalue(result.get(), 0, 0)).toLongLong() : 0;
    m_answerLimit = statementTimeoutMs > 0 ? std::chrono::milliseconds(statementTimeoutMs) + answerGrace
                                           : std::chrono::milliseconds(0);
}

// Dates and times are read in their ISO text form, which a server set to another DateStyle does not write.
void PostgresConnection::askForIsoDates()
{
    if (QByteArrayView(PQparameterStatus(m_handle, "DateStyle")).startsWith("ISO"))
        return;
    run("SET DateStyle TO ISO", {}, openfailure::lead(), Reading::Whole);
}

QueryResult PostgresConnection::exec(const QByteArray &sql, const QVariantList &values, const QString &failureLead,
                                     QueryResult::Rows rows)
{
    if (rows == QueryResult::Rows::Scrollable) {
        Result result = run(sql, values, failureLead, Reading::Whole);
        const QStringList columns = PostgresRow::columnNames(result.get());
        return QueryResult(columns, std::make_unique<WholeRows>(std::move(result)), rows);
    }
    Result first = run(sql, values, failureLead, Reading::Streamed);
    const QStringList columns = PostgresRow::columnNames(first.get());
    auto self = std::static_pointer_cast<PostgresConnection>(shared_from_this());
    return QueryResult(columns, std::make_unique<StreamedRows>(std::move(self), std::move(first), failureLead), rows);
}

// A read outside a transaction runs in one of its own with the transactions' limits: a lock that another
// session holds ends it after lock_timeout with that named, and the server keeps no statement waiting.
void PostgresConnection::readRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                                  const QString &failureLead)
{
    if (PQtransactionStatus(m_handle) != PQTRANS_IDLE || m_transactionLimits.isEmpty()) {
        readAllRows(sql, values, onRow, failureLead);
        return;
    }
    run("BEGIN READ ONLY", {}, failureLead, Reading::Whole);
    try {
        run(m_transactionLimits.toUtf8(), {}, failureLead, Reading::Whole);
        readAllRows(sql, values, onRow, failureLead);
    } catch (...) {
        if (PQstatus(m_handle) == CONNECTION_OK)
            Result(PQexec(m_handle, "ROLLBACK"));
        throw;
    }
    run("COMMIT", {}, failureLead, Reading::Whole);
}

void PostgresConnection::readAllRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                                     const QString &failureLead)
{
    const Result result = run(sql, values, failureLead, Reading::Whole);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return;
    PostgresRow row(result.get());
    const int rows = PQntuples(result.get());
    for (int i = 0; i < rows; ++i) {
        row.moveTo(i);
        onRow(row);
    }
}

PostgresConnection::Result PostgresConnection::run(const QByteArray &sql, const QVariantList &values,
                                                   const QString &failureLead, Reading reading)
{
    // libpq would silently drop the rows that another statement is still reading on this connection.
    if (PQtransactionStatus(m_handle) == PQTRANS_ACTIVE) {
        throw DatabaseError(failureLead +
                            QStringLiteral(": Auf der Verbindung liest noch eine andere Abfrage ihre Zeilen."));
    }
    const PostgresParameters parameters(values);
    const QByteArray text = parameters.count() > 0 ? PostgresParameters::numbered(sql) : sql;
    Result result;
    const ServerWatchdog::Scope answer = boundedWait();
    if (reading == Reading::Whole) {
        result.reset(PQexecParams(m_handle, text.constData(), parameters.count(), nullptr, parameters.values(),
                                  parameters.lengths(), parameters.formats(), 0));
    } else {
        if (!PQsendQueryParams(m_handle, text.constData(), parameters.count(), nullptr, parameters.values(),
                               parameters.lengths(), parameters.formats(), 0))
            fail(failureLead, nullptr);
        PQsetSingleRowMode(m_handle);
        result.reset(PQgetResult(m_handle));
    }
    if (!succeeded(result.get())) {
        if (reading == Reading::Streamed)
            drain();
        fail(failureLead, result.get());
    }
    return result;
}

bool PostgresConnection::isLost() const
{
    return PQstatus(m_handle) == CONNECTION_BAD;
}

PostgresConnection::Result PostgresConnection::nextResult()
{
    // Only a result that has not arrived yet is waited for; the rest are in libpq's buffer already.
    if (!PQisBusy(m_handle))
        return Result(PQgetResult(m_handle));
    const ServerWatchdog::Scope answer = boundedWait();
    return Result(PQgetResult(m_handle));
}

void PostgresConnection::drain()
{
    while (nextResult()) {
    }
}

ServerWatchdog::Scope PostgresConnection::boundedWait()
{
    ServerWatchdog *watchdog = m_answerLimit.count() > 0 ? &m_watchdog : nullptr;
    return ServerWatchdog::Scope(watchdog, watchdog ? PQsocket(m_handle) : -1, m_answerLimit);
}

void PostgresConnection::fail(const QString &lead, const PGresult *result) const
{
    const char *message = result ? PQresultErrorMessage(result) : "";
    if (!*message)
        message = PQerrorMessage(m_handle);
    const QByteArray state(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    const QString cause = m_watchdog.hasFired()
        ? QStringLiteral("Der Datenbankserver hat %1 Sekunden lang nicht geantwortet; die Verbindung wurde "
                         "aufgegeben.").arg(std::chrono::duration_cast<std::chrono::seconds>(m_answerLimit).count())
        : failurecause::postgres(state, m_handle);
    EngineConnection::fail(lead, cause, QString::fromUtf8(message), state == "23505");
}
