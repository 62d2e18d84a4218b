/*
 * Decides from what the schema offers which way the overview reads. A present but unreadable
 * Laufwerksstand, or a version below 2, yields a German hint naming a schema script. A version
 * newer than known, or an incomplete drive table, throws DatabaseError. Kept forecasts are used
 * only from version 3, and only where Prognosen is readable.
 */
#include "schemastate.h"

#include "database.h"
#include "plattwarterror.h"
#include "recordingreader.h"

namespace {

QString slowerWay(const QString &why, const QString &script)
{
    return QStringLiteral("Die Übersicht liest die Datenbank auf dem langsameren Weg: %1. Schneller macht sie "
                          "schema/%2, ausgeführt vom Eigentümer der Tabellen (README, „Alltag“).").arg(why, script);
}

} // namespace

SchemaState SchemaState::read(Database &database)
{
    const bool sqlite = database.engine() == Database::Engine::SQLite;
    const RecordingReader reader(database);
    const RecordingReader::DriveTableAccess tables = reader.driveTableAccess();
    SchemaState state;
    // Returns at once with the roles script as hint; kept forecasts stay off.
    if (tables.present && !tables.readable) {
        state.m_upgradeHint = slowerWay(QStringLiteral("diese Anmeldung darf die Tabelle Laufwerksstand nicht lesen"),
                                        QStringLiteral("postgresql-roles.sql"));
        return state;
    }
    const QString script = sqlite ? QStringLiteral("sqlite.sql") : QStringLiteral("postgresql.sql");
    // Without the tables, and without a readable version, the version counts as 0, which takes the
    // slower way.
    const qint64 version = tables.present ? reader.schemaVersion().value_or(0) : 0;
    if (version > currentVersion) {
        throw DatabaseError(QStringLiteral("Das Schema der Datenbank hat Version %1; dieses Programm kennt Versionen "
                                           "bis %2. Ein neueres Plattwart installieren.").arg(version).arg(currentVersion));
    }
    if (version < driveTableVersion) {
        state.m_upgradeHint = slowerWay(QStringLiteral("ihr Schema ist älter als Version %1").arg(driveTableVersion),
                                        script);
    } else if (reader.driveTableIncomplete()) {
        throw DatabaseError(QStringLiteral("Die Tabelle Laufwerksstand der Datenbank ist unvollständig (ein "
                                           "Neuaufbau wurde abgebrochen). schema/%1 noch einmal ausführen, vom "
                                           "Eigentümer der Tabellen (README, „Alltag“).").arg(script));
    }
    state.m_keptForecasts = version >= keptForecastVersion && tables.forecastsReadable;
    return state;
}
