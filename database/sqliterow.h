#pragma once

#include "resultrow.h"

#include <QVariant>

struct sqlite3_stmt;

// The current row of a stepped SQLite statement, read with the column_* calls of SQLite's C API.
class SqliteRow final : public ResultRow
{
public:
    explicit SqliteRow(sqlite3_stmt *statement);

    bool isNull(int column) const override;
    QByteArrayView utf8(int column) const override;
    std::optional<qint64> integer(int column) const override;
    std::optional<double> real(int column) const override;

    // The value by its storage class: qlonglong, double, QString, QByteArray; NULL as a null QString.
    QVariant value(int column) const;
    int columnCount() const { return m_columns; }

private:
    sqlite3_stmt *m_statement;
    int m_columns;
};
