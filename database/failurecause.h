#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct pg_conn;

// What an engine's failure means, told in German for the causes a user can act on: no room on the
// disk, a read-only database or folder, a lost connection, a missing right, a lock or a time limit.
// The engine's own message follows it in every error, since it names the details.
namespace failurecause {

// One or two sentences, or an empty text when the failure is none of these. SQLite: the failed call's
// extended result code on connection; PostgreSQL: the failure's SQLSTATE (empty where the server sent
// none) on connection.
QString sqlite(int extendedCode, sqlite3 *connection);
QString postgres(const QByteArray &state, pg_conn *connection);

} // namespace failurecause
