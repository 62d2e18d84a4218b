#include "schemastate.h"

#include "database.h"
#include "resultrow.h"

#include <optional>

namespace {

const QString failure = QStringLiteral("Das Schema der Datenbank konnte nicht gelesen werden");

// Whether both tables of version 2 are there, and whether this login may read them.
struct Tables
{
    bool present = false;
    bool readable = false;
};

Tables tablesOf(Database &database)
{
    const QString query = database.engine() == Database::Engine::SQLite
        ? QStringLiteral("SELECT count(*) = 2, count(*) = 2 FROM sqlite_master WHERE type = 'table'"
                         " AND lower(name) IN ('schemaversion', 'laufwerksstand')")
        : QStringLiteral("SELECT to_regclass('laufwerksstand') IS NOT NULL AND to_regclass('schemaversion') IS NOT NULL,"
                         " coalesce(has_table_privilege(to_regclass('laufwerksstand'), 'SELECT')"
                         " AND has_table_privilege(to_regclass('schemaversion'), 'SELECT'), false)");
    Tables tables;
    database.readRows(query, {}, [&tables](const ResultRow &row) {
        const auto isTrue = [&row](int column) {
            const QByteArrayView value = row.utf8(column);
            return value == "t" || value == "1";
        };
        tables.present = isTrue(0);
        tables.readable = isTrue(1);
    }, failure);
    return tables;
}

std::optional<qint64> versionOf(Database &database)
{
    std::optional<qint64> version;
    database.readRows(QStringLiteral("SELECT max(Version) FROM Schemaversion"), {},
                      [&version](const ResultRow &row) { version = row.integer(0); }, failure);
    return version;
}

QString slowerWay(const QString &why, const QString &script)
{
    return QStringLiteral("Die Übersicht liest die Datenbank auf dem langsameren Weg: %1. Schneller macht sie "
                          "schema/%2, ausgeführt vom Eigentümer der Tabellen (README, „Alltag“).").arg(why, script);
}

} // namespace

SchemaState SchemaState::read(Database &database)
{
    const bool sqlite = database.engine() == Database::Engine::SQLite;
    const Tables tables = tablesOf(database);
    SchemaState state;
    if (tables.present && !tables.readable) {
        state.m_upgradeHint = slowerWay(QStringLiteral("diese Anmeldung darf die Tabelle Laufwerksstand nicht lesen"),
                                        QStringLiteral("postgresql-roles.sql"));
    } else if (!tables.present || versionOf(database).value_or(0) < driveTableVersion) {
        state.m_upgradeHint = slowerWay(QStringLiteral("ihr Schema ist älter als Version %1").arg(driveTableVersion),
                                        sqlite ? QStringLiteral("sqlite.sql") : QStringLiteral("postgresql.sql"));
    }
    return state;
}
