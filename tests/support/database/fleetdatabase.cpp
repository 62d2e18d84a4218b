/*
 * Builds one database per test row. It reads the engine and schema through QFETCH, so the test's
 * _data function must call addRows first. It then creates the fixture and fills it with the
 * overview fleet over an open connection.
 */
#include "fleetdatabase.h"

#include "overviewfleet.h"

namespace {

Database::Engine rowEngine()
{
    QFETCH(Database::Engine, engine);
    return engine;
}

bool rowDriveTable()
{
    QFETCH(bool, driveTable);
    return driveTable;
}

} // namespace

void FleetDatabase::addRows()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<bool>("driveTable");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        QTest::addRow("%s, drive table", TestDatabase::engineName(engine)) << engine << true;
        QTest::addRow("%s, earlier schema", TestDatabase::engineName(engine)) << engine << false;
    }
}

// driveTable is declared before fixture, so it is set first and can choose the schema here.
FleetDatabase::FleetDatabase()
    : driveTable(rowDriveTable())
    , fixture(rowEngine(), driveTable ? TestDatabase::Schema::Current : TestDatabase::Schema::Earlier)
{
    if (!fixture.isReady())
        return;
    connection.setConnectionString(fixture.connectionString());
    connection.open();
    overviewfleet::add(connection);
}
