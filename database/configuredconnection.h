#pragma once

#include "configuration.h"

#include <QString>

class Database;

namespace configuration {

// Reads the connection string, reports "Kein Provider" for "*", (re)opens database with it.
// Throws DatabaseError when opening fails. Relative SQLite paths are taken relative to the INI's folder.
void OpenConfiguredConnection(Database &database, ProviderNotice &notice, const QString &path = iniPath());

} // namespace configuration
