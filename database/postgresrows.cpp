// Database::readRows on PostgreSQL: libpq's unnamed statement with text results on Qt's connection.
#include "enginerows.h"

#include "postgresstatement.h"
#include "resultrow.h"

#include <libpq-fe.h>

namespace {

class PostgresRow final : public ResultRow
{
public:
    // m_row starts at 0; readPostgres moves the row before each use.
    explicit PostgresRow(const PGresult *result)
        : m_result(result)
        , m_columns(PQnfields(result))
    {
    }

    // The row is not checked; readPostgres keeps it within 0 to PQntuples - 1.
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
        // float4, float8 and numeric are parsed as a double and rounded; every other type goes
        // through integerFromText.
        if (type == postgres::float4Oid || type == postgres::float8Oid || type == postgres::numericOid) {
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

// run throws for a refused statement, so this only gets past it with a successful whole result.
void readPostgres(const Request &request)
{
    const postgres::Result result = postgres::run(request.database, request.sql, request.values, request.failureLead,
                                                  postgres::Rows::Whole);
    // A statement that gives no rows (PGRES_COMMAND_OK) calls onRow for none.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        return;
    // One row object serves every row. onRow sees a row only during its own call, because moveTo
    // then changes it and result is cleared when this function returns.
    PostgresRow row(result.get());
    const int rows = PQntuples(result.get());
    for (int i = 0; i < rows; ++i) {
        row.moveTo(i);
        request.onRow(row);
    }
}

} // namespace enginerows
