/*
 * Reads the current row of a stepped SQLite statement by column index. Each accessor first checks
 * the index against the column count taken when the row is made, then asks SQLite for the column's
 * storage class or value. The row has no copy of its own, so what it returns follows whatever row
 * the statement currently stands on.
 */
#include "sqliterow.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

SqliteRow::SqliteRow(sqlite3_stmt *statement)
    : m_statement(statement)
    , m_columns(sqlite3_column_count(statement))
{
}

bool SqliteRow::isNull(int column) const
{
    requireColumn(column, m_columns);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QByteArrayView SqliteRow::utf8(int column) const
{
    requireColumn(column, m_columns);
    // SQLite converts numbers to text here, so an integer 42 yields "42"; NULL gives a null
    // pointer and zero bytes, hence an empty view.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // Asked after the text: the length of the text just made.
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

std::optional<qint64> SqliteRow::integer(int column) const
{
    requireColumn(column, m_columns);
    // Chosen by storage class, so an INTEGER is returned exactly, a FLOAT is rounded, and text or
    // a blob is parsed, e.g. ' 7 ' gives 7.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_statement, column);
    case SQLITE_FLOAT:
        return roundedInteger(sqlite3_column_double(m_statement, column));
    default:
        return integerFromText(utf8(column));
    }
}

std::optional<double> SqliteRow::real(int column) const
{
    requireColumn(column, m_columns);
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return std::nullopt;
    // Integers are converted by SQLite, so 3 comes back as 3.0.
    return sqlite3_column_double(m_statement, column);
}

QVariant SqliteRow::value(int column) const
{
    requireColumn(column, m_columns);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        // NULL becomes a null QVariant of type QString rather than an invalid QVariant, so callers
        // see a null string.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        // Copied because SQLite's blob pointer is only good until the next step or finalize.
        return QByteArray(bytes, sqlite3_column_bytes(m_statement, column));
    }
    default: {
        const QByteArrayView text = utf8(column);
        return QString::fromUtf8(text.data(), text.size());
    }
    }
}
