#pragma once

#include <QByteArray>
#include <QVariantList>

#include <libpq-fe.h>

#include <memory>

class Database;
class QString;

// Statements on PostgreSQL through libpq on the connection that Qt's QPSQL driver opened, each as libpq's
// unnamed statement with its values bound: nothing named outlives a statement on the server, so a pooler
// that hands every transaction another server connection (PgBouncer in transaction mode) serves them too.
namespace postgres {

// Type OIDs of the server's built-in types (its catalogue pg_type) that results are read by.
constexpr Oid boolOid = 16;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid dateOid = 1082;
constexpr Oid timeOid = 1083;
constexpr Oid numericOid = 1700;

struct ResultClearer
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

// The handle of Qt's connection; throws DatabaseError when there is none.
PGconn *connectionOf(const Database &database);

// Runs sql with values bound to its '?' placeholders and returns its whole result. Streamed: sends it
// and returns its first result of libpq's single-row mode; the caller reads the rest with PQgetResult.
// A refused statement throws as Database::fail does, with failureLead; so does a connection on which
// another statement is still reading its rows.
enum class Rows { Whole, Streamed };
Result run(const Database &database, const QByteArray &sql, const QVariantList &values,
           const QString &failureLead, Rows rows);

// Reads the remaining results of a streamed statement, so that the connection takes the next one.
void drain(PGconn *connection);

// Whether a result of run() or of PQgetResult holds rows or the end of a statement, not a failure.
bool succeeded(const PGresult *result);

// Throws the failure of result (or of the connection, when result tells none) as Database::fail does.
[[noreturn]] void fail(const Database &database, const QString &failureLead, PGconn *connection,
                       const PGresult *result);

} // namespace postgres
