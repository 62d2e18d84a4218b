/*
 * Pulls the native sqlite3 or libpq handle out of the QVariant that a Qt SQL driver's handle()
 * returns, matching it by the variant's type name, and derives the PostgreSQL socket from that
 * handle.
 */
#include "enginehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace enginehandle {

namespace {

// The variant holds a pointer to Handle under one of typeNames, which is read through its data. A
// connection without a driver, or a handle of another type, gives null.
template<typename Handle>
Handle *handleOf(const QSqlDatabase &connection, std::initializer_list<const char *> typeNames)
{
    if (!connection.driver())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    for (const char *typeName : typeNames) {
        if (qstrcmp(handle.typeName(), typeName) == 0)
            return *static_cast<Handle *const *>(handle.constData());
    }
    return nullptr;
}

} // namespace

sqlite3 *sqlite(const QSqlDatabase &connection)
{
    return handleOf<sqlite3>(connection, {"sqlite3*"});
}

pg_conn *postgres(const QSqlDatabase &connection)
{
    // Qt names the type by the struct behind libpq's typedef.
    return handleOf<pg_conn>(connection, {"pg_conn*", "PGconn*"});
}

int postgresSocket(const QSqlDatabase &connection)
{
    pg_conn *handle = postgres(connection);
    // -1 also when no libpq handle is found.
    return handle ? PQsocket(handle) : -1;
}

} // namespace enginehandle
