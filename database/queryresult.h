#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

class RowSource;

// The rows of a statement that Database::exec ran, walked from before the first one. Each value is a
// QVariant of the type the engine gives: on SQLite qlonglong, double, QString or QByteArray by the value's
// storage class; on PostgreSQL int for smallint and integer, qlonglong for bigint, double for real, double
// precision and numeric, bool, QDate, QTime, and QString for every other type. NULL is a null QVariant.
// Scrollable, it holds every row from the start and knows its size; forward-only, it holds the current row
// alone and reads the next one from the engine, whose statement (and, on PostgreSQL, connection) it keeps
// until the last row is read or the result is finished or destroyed.
class QueryResult
{
public:
    enum class Rows { Scrollable, ForwardOnly };

    QueryResult();     // a result without rows
    // Reads every row of source at once when scrollable; throws as source does.
    QueryResult(const QStringList &columns, std::unique_ptr<RowSource> source, Rows rows);
    ~QueryResult();
    QueryResult(QueryResult &&other) noexcept;
    QueryResult &operator=(QueryResult &&other) noexcept;

    // Moves to the next row; false after the last one. A forward-only result that fails while reading
    // its rows throws DatabaseError.
    bool next();
    // Moves to the first row; a forward-only result only before its first next().
    bool first();
    bool isValid() const { return m_onRow; }     // stands on a row

    // The value in column of the current row; a null QVariant off the rows or beyond the columns.
    QVariant value(int column) const;
    bool isNull(int column) const;
    // The number of rows of a scrollable result (0 for a statement that gives none); -1 when forward-only.
    int size() const;
    // The position of the column named name, compared case-insensitively; -1 when there is none.
    int indexOf(const QString &name) const;

    // Ends the reading: a forward-only result gives the engine's statement back at once.
    void finish();

private:
    const QVariantList &currentRow() const;

    QStringList m_columns;
    Rows m_rows = Rows::Scrollable;
    QList<QVariantList> m_all;              // scrollable: every row
    std::unique_ptr<RowSource> m_source;    // forward-only: the rows still to come
    QVariantList m_current;                 // forward-only: the current row
    int m_at = -1;                          // the current row's number, -1 before the first
    bool m_onRow = false;
};
