#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// What an engine's failure means, told in German for the causes a user can act on: no room on the
// disk, a read-only database or folder, a lost connection, a missing right, a lock or a time limit.
// The engine's own message follows it in every error, since it names the details.
namespace failurecause {

// One or two sentences, or an empty text when the failure is none of these.
QString describe(const QSqlError &error, const QSqlDatabase &connection);

} // namespace failurecause
