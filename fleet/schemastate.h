#pragma once

#include <QString>

class Database;

// What the database's schema offers the overview: the table Laufwerksstand, kept by the database itself
// from version 2 on, and the kept forecasts of Prognosen from version 3 on, or only Laufwerke, read the slower
// way. Where the slower way is taken, one German line
// says which script makes it faster. The programs never change the schema.
//
// Usage:  const SchemaState schema = SchemaState::read(database);
//         if (!schema.hasDriveTable()) tell(schema.upgradeHint());
class SchemaState
{
public:
    // The version that brought Laufwerksstand.
    static constexpr int driveTableVersion = 2;
    // The version that brought the kept forecasts (Prognosen).
    static constexpr int keptForecastVersion = 3;
    // The newest version these programs know; a newer one they refuse to read.
    static constexpr int currentVersion = 3;

    // Looks at the schema and, where it may, reads its version. Throws DatabaseError, also for a schema newer
    // than currentVersion and for a drive table that disagrees with its version (a rebuild cut short).
    static SchemaState read(Database &database);

    bool hasDriveTable() const { return m_upgradeHint.isEmpty(); }
    // Whether the overview may read kept forecasts: Prognosen is there and readable.
    bool hasKeptForecasts() const { return m_keptForecasts; }
    // Empty where Laufwerksstand is read; else what to run on the database.
    QString upgradeHint() const { return m_upgradeHint; }

private:
    QString m_upgradeHint;
    bool m_keptForecasts = false;
};
