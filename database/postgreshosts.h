#pragma once

#include <QHash>
#include <QString>

// The server list of a PostgreSQL connection: libpq's host, hostaddr and port, each a list separated by
// ',' (Host=db1,db2;Port=5432,5433). One port serves all hosts, or each host has its own.
namespace postgreshosts {

// Checks host, hostaddr and port among the libpq settings (keyword -> value) and writes them back in the
// form libpq reads: entries without blanks around them, ports as plain numbers; an empty host is removed.
// Returns how many servers the settings name (1 where they name none). Throws DatabaseError (German, the
// detail alone) for an empty entry in a host list, a port that is no number from 1 to 65535, or lists
// whose lengths do not match.
int normalize(QHash<QString, QString> &settings);

} // namespace postgreshosts
