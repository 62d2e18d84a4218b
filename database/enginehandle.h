#pragma once

class QSqlDatabase;
struct sqlite3;
struct pg_conn;

// The engine library's own handle behind a connection of Qt's QSQLITE or QPSQL driver, which use
// these same system libraries; null when the connection is closed or of the other engine.
namespace enginehandle {

sqlite3 *sqlite(const QSqlDatabase &connection);
pg_conn *postgres(const QSqlDatabase &connection);
// The socket of a PostgreSQL connection; -1 when there is none.
int postgresSocket(const QSqlDatabase &connection);

} // namespace enginehandle
