#pragma once

#include <QString>

// The lead of every error of opening a connection: the connection string, the SQLite file, the server.
namespace openfailure {

inline QString lead()
{
    return QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden");
}

} // namespace openfailure
