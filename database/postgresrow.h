#pragma once

#include "resultrow.h"

#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>

// One row of a PostgreSQL result in libpq's text form (dates and times in ISO form, as the connection
// asks the server for them).
class PostgresRow final : public ResultRow
{
public:
    explicit PostgresRow(const PGresult *result);

    void moveTo(int row) { m_row = row; }

    bool isNull(int column) const override;
    QByteArrayView utf8(int column) const override;
    std::optional<qint64> integer(int column) const override;
    std::optional<double> real(int column) const override;

    // The value by the column's type: bool, int, qlonglong, double, QDate, QTime, else QString; NULL as a
    // null value of that type.
    QVariant value(int column) const;
    int columnCount() const { return m_columns; }

    // The names of result's columns.
    static QStringList columnNames(const PGresult *result);

private:
    const PGresult *m_result;
    int m_columns;
    int m_row = 0;
};
