// Database::readRows on SQLite: sqlite3_prepare_v2, bind, step and column_* on Qt's connection.
#include "enginerows.h"

#include "enginehandle.h"

#include "plattwarterror.h"
#include "resultrow.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include <memory>

namespace {

// Takes the raw sqlite3 handle out of Qt's connection; a null handle throws here rather than
// reaching SQLite calls.
sqlite3 *connectionOf(const Database &database)
{
    sqlite3 *connection = enginehandle::sqlite(database.handle());
    if (!connection)
        throw DatabaseError(QStringLiteral("Der SQLite-Treiber gibt seine Verbindung nicht heraus."));
    return connection;
}

// Wraps SQLite's message and extended error code, as text, in a QSqlError and hands it with the
// lead to the Database's own failure path.
[[noreturn]] void fail(const enginerows::Request &request, sqlite3 *connection)
{
    request.database.fail(request.failureLead,
                          QSqlError(QStringLiteral("Unable to execute statement"),
                                    QString::fromUtf8(sqlite3_errmsg(connection)), QSqlError::StatementError,
                                    QString::number(sqlite3_extended_errcode(connection))));
}

// Deleter that lets a unique_ptr finalize the statement on every way out, exceptions from onRow
// included.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Null is tested first so that a null of any type, a null QString too, binds as NULL. Every
// integer type and bool bind as 64-bit integers (true as 1), double and float as real, QByteArray
// as a blob, anything else as its UTF-8 string. SQLITE_TRANSIENT makes SQLite copy the bytes,
// which is needed because the local QByteArrays end when bind returns.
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

// A view over whatever row the statement currently stands on, so one object serves every step of
// the loop.
class SqliteRow final : public ResultRow
{
public:
    explicit SqliteRow(sqlite3_stmt *statement)
        : m_statement(statement)
        , m_columns(sqlite3_column_count(statement))
    {
    }

    bool isNull(int column) const override
    {
        requireColumn(column, m_columns);
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }

    QByteArrayView utf8(int column) const override
    {
        requireColumn(column, m_columns);
        // SQLite turns numbers into text here, so 42 reads as "42"; NULL gives an empty view.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        // Asked after the text: the length of the text just made.
        return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
    }

    std::optional<qint64> integer(int column) const override
    {
        requireColumn(column, m_columns);
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, column);
        case SQLITE_FLOAT:
            // A stored 2.5 gives 3.
            return roundedInteger(sqlite3_column_double(m_statement, column));
        default:
            // Text and blobs are parsed as a whole number with blanks allowed.
            return integerFromText(utf8(column));
        }
    }

private:
    sqlite3_stmt *m_statement;
    int m_columns;
};

} // namespace

namespace enginerows {

void readSqlite(const Request &request)
{
    sqlite3 *connection = connectionOf(request.database);
    sqlite3_stmt *prepared = nullptr;
    // SQLite compiles only the first statement of the text; the tail pointer is not asked for.
    if (sqlite3_prepare_v2(connection, request.sql.constData(), int(request.sql.size()), &prepared, nullptr) != SQLITE_OK)
        fail(request, connection);
    // Finalized on every way out: an open statement would keep its snapshot of the file.
    const Statement statement(prepared);
    if (!statement)
        return;     // a text without a statement has no rows
    // Checked before binding: for "a = ? AND b = ?" with one value the counts differ; with
    // numbered placeholders SQLite counts up to the largest index.
    if (sqlite3_bind_parameter_count(prepared) != int(request.values.size())) {
        request.database.fail(request.failureLead, QSqlError(QStringLiteral("Parameter count mismatch"), {},
                                                             QSqlError::StatementError));
    }
    // SQLite numbers parameters from 1, so value i binds to index i + 1.
    for (int i = 0; i < int(request.values.size()); ++i) {
        if (bind(prepared, i + 1, request.values.at(i)) != SQLITE_OK)
            fail(request, connection);
    }
    // Made once before the loop; onRow must not keep it past its call, since the next step
    // replaces the row it reads.
    const SqliteRow row(prepared);
    int result = SQLITE_ROW;
    // Each step either yields a row for onRow or ends the loop with SQLITE_DONE or an error code.
    while ((result = sqlite3_step(prepared)) == SQLITE_ROW)
        request.onRow(row);
    // Any end other than SQLITE_DONE, such as a database still busy after the wait, throws with
    // SQLite's message.
    if (result != SQLITE_DONE)
        fail(request, connection);
}

} // namespace enginerows
