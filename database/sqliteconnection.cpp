#include "sqliteconnection.h"

#include "failurecause.h"
#include "openfailure.h"
#include "rowsource.h"
#include "sqliterow.h"
#include "sqlitevfs.h"

#include <QUrl>

#include <sqlite3.h>

namespace {

// A busy SQLite database is waited for this long before a statement fails.
constexpr int busyTimeoutMs = 30000;

int bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

QStringList columnNames(sqlite3_stmt *statement)
{
    QStringList names;
    const int columns = statement ? sqlite3_column_count(statement) : 0;
    for (int column = 0; column < columns; ++column)
        names.append(QString::fromUtf8(sqlite3_column_name(statement, column)));
    return names;
}

} // namespace

void SqliteConnection::Finalizer::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

// The rows of a statement stepped one at a time. It holds the connection, so that the statement can be
// finalized on it whenever the result ends.
class SqliteConnection::StatementRows final : public RowSource
{
public:
    // The first step runs here, so that a statement takes effect, or fails, when it is run, as on PostgreSQL,
    // not at its first row.
    StatementRows(std::shared_ptr<const SqliteConnection> connection, Statement statement, const QString &failureLead)
        : m_connection(std::move(connection))
        , m_statement(std::move(statement))
        , m_failureLead(failureLead)
        , m_step(m_statement ? sqlite3_step(m_statement.get()) : SQLITE_DONE)
    {
        if (m_step != SQLITE_ROW)
            finish();
    }

    bool fetch(QVariantList &row) override
    {
        if (m_step != SQLITE_ROW) {
            finish();
            return false;
        }
        const SqliteRow current(m_statement.get());
        row.clear();
        for (int column = 0; column < current.columnCount(); ++column)
            row.append(current.value(column));
        m_step = sqlite3_step(m_statement.get());
        return true;
    }

private:
    // Finalized once the message is made: an open statement would keep its snapshot of the file.
    void finish()
    {
        const Statement done = std::move(m_statement);
        const int step = std::exchange(m_step, SQLITE_DONE);
        if (step != SQLITE_DONE && step != SQLITE_ROW)
            m_connection->fail(m_failureLead);
    }

    std::shared_ptr<const SqliteConnection> m_connection;
    Statement m_statement;
    QString m_failureLead;
    int m_step;     // the outcome of the last step: SQLITE_ROW while a row waits
};

SqliteConnection::SqliteConnection(sqlite3 *handle, const ConnectionString &settings)
    : EngineConnection(settings)
    , m_handle(handle)
{
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_handle);
}

std::shared_ptr<SqliteConnection> SqliteConnection::open(const QString &path, const ConnectionString &settings)
{
    const QString lead = QStringLiteral("%1: „%2“").arg(openfailure::lead(), path);
    // mode=rw: opening never creates a database file, even if the file vanished since it was looked at.
    const QByteArray uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toUtf8() + "?mode=rw";
    const QByteArray vfs = sqlitevfs::name().toUtf8();
    // NOMUTEX: a connection serves one thread, so SQLite need not lock it around every call, each value
    // read included.
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                       vfs.isEmpty() ? nullptr : vfs.constData());
    // Owned from here on, so that a failure below closes it.
    const std::shared_ptr<SqliteConnection> connection(new SqliteConnection(handle, settings));
    if (opened != SQLITE_OK)
        connection->fail(lead);
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // SQLite reads the file lazily; this probe makes a file that is no database fail here.
    if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        connection->fail(lead + QStringLiteral(" ist keine lesbare SQLite-Datenbank"));
    return connection;
}

QueryResult SqliteConnection::exec(const QByteArray &sql, const QVariantList &values, const QString &failureLead,
                                   QueryResult::Rows rows)
{
    Statement statement = prepare(sql, values, failureLead);
    const QStringList columns = columnNames(statement.get());
    auto self = std::static_pointer_cast<const SqliteConnection>(shared_from_this());
    return QueryResult(columns, std::make_unique<StatementRows>(std::move(self), std::move(statement), failureLead),
                       rows);
}

void SqliteConnection::readRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                                const QString &failureLead)
{
    // Finalized on every way out: an open statement would keep its snapshot of the file.
    const Statement statement = prepare(sql, values, failureLead);
    if (!statement)
        return;     // a text without a statement has no rows
    const SqliteRow row(statement.get());
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(row);
    if (result != SQLITE_DONE)
        fail(failureLead);
}

SqliteConnection::Statement SqliteConnection::prepare(const QByteArray &sql, const QVariantList &values,
                                                      const QString &failureLead) const
{
    sqlite3_stmt *prepared = nullptr;
    const char *rest = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &prepared, &rest) != SQLITE_OK)
        fail(failureLead);
    Statement statement(prepared);
    // SQLite would run the first statement alone and leave the others unread.
    if (!QByteArrayView(rest, sql.constData() + sql.size() - rest).trimmed().isEmpty())
        EngineConnection::fail(failureLead, {}, QStringLiteral("Der Text enthält mehr als eine Anweisung."), false);
    const int placeholders = sqlite3_bind_parameter_count(prepared);
    if (placeholders != values.size()) {
        EngineConnection::fail(failureLead, {}, QStringLiteral("Die Anweisung hat %1 Platzhalter, gebunden sind %2 Werte.")
                                                    .arg(placeholders).arg(values.size()), false);
    }
    for (int i = 0; i < placeholders; ++i) {
        if (bind(prepared, i + 1, values.at(i)) != SQLITE_OK)
            fail(failureLead);
    }
    return statement;
}

void SqliteConnection::fail(const QString &lead) const
{
    const int code = sqlite3_extended_errcode(m_handle);
    EngineConnection::fail(lead, failurecause::sqlite(code, m_handle), QString::fromUtf8(sqlite3_errmsg(m_handle)),
                           code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY);
}
