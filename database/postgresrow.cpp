/*
 * Reads the columns of one row of a text-form libpq result for ResultRow's callers. moveTo chooses
 * the row, and each accessor checks the column with requireColumn before it reads through
 * PQgetvalue. metaTypeOf turns a column's type OID into the Qt type that value() parses. integer()
 * rounds floating-point and numeric columns, and leaves other columns to integerFromText.
 */
#include "postgresrow.h"

#include <QDate>
#include <QTime>

#include <cstdlib>

namespace {

// Type OIDs of the server's built-in types (its catalogue pg_type) that values are read by.
constexpr Oid boolOid = 16;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid dateOid = 1082;
constexpr Oid timeOid = 1083;
constexpr Oid numericOid = 1700;

// numeric counts as floating-point, so integer() rounds it and metaTypeOf gives it Double.
bool isFloatingPoint(Oid type)
{
    return type == float4Oid || type == float8Oid || type == numericOid;
}

QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case boolOid:
        return QMetaType(QMetaType::Bool);
    case int2Oid:
    case int4Oid:
        return QMetaType(QMetaType::Int);
    case int8Oid:
        return QMetaType(QMetaType::LongLong);
    case dateOid:
        return QMetaType(QMetaType::QDate);
    case timeOid:
        return QMetaType(QMetaType::QTime);
    default:
        return isFloatingPoint(type) ? QMetaType(QMetaType::Double) : QMetaType(QMetaType::QString);
    }
}

} // namespace

// The column count is read once; m_row starts at 0, so row 0 is current until moveTo is called.
PostgresRow::PostgresRow(const PGresult *result)
    : m_result(result)
    , m_columns(PQnfields(result))
{
}

bool PostgresRow::isNull(int column) const
{
    requireColumn(column, m_columns);
    return PQgetisnull(m_result, m_row, column) != 0;
}

QByteArrayView PostgresRow::utf8(int column) const
{
    requireColumn(column, m_columns);
    return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
}

// Text that does not parse as a number gives nullopt rather than 0.
std::optional<qint64> PostgresRow::integer(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const QByteArrayView text = utf8(column);
    if (isFloatingPoint(PQftype(m_result, column))) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? roundedInteger(number) : std::nullopt;
    }
    return integerFromText(text);
}

// Accepts a column of any type whose text parses as a number; text such as "abc" gives nullopt.
std::optional<double> PostgresRow::real(int column) const
{
    if (isNull(column))
        return std::nullopt;
    bool ok = false;
    const double number = utf8(column).toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QVariant PostgresRow::value(int column) const
{
    // isNull runs first so that requireColumn checks the column before PQftype reads it.
    const bool null = isNull(column);
    const QMetaType type = metaTypeOf(PQftype(m_result, column));
    if (null)
        return QVariant(type);
    const QByteArrayView text = utf8(column);
    switch (type.id()) {
    case QMetaType::Bool:
        // libpq's text form of a boolean is "t" or "f".
        return text.startsWith('t');
    case QMetaType::Int:
        return int(std::strtol(text.data(), nullptr, 10));
    case QMetaType::LongLong:
        return qlonglong(std::strtoll(text.data(), nullptr, 10));
    case QMetaType::Double:
        return text.toDouble();
    case QMetaType::QDate:
        return QDate::fromString(QLatin1String(text.data(), text.size()), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QLatin1String(text.data(), text.size()), Qt::ISODateWithMs);
    default:
        return QString::fromUtf8(text.data(), text.size());
    }
}

// The names come in column order, so a name's index is the column number the accessors take.
QStringList PostgresRow::columnNames(const PGresult *result)
{
    QStringList names;
    for (int column = 0; column < PQnfields(result); ++column)
        names.append(QString::fromUtf8(PQfname(result, column)));
    return names;
}
