/*
 * Opens the overview's viewer test data: it builds a TestDatabase, writes its ini file, connects,
 * and adds the fleet.
 */
#include "viewerfixture.h"

#include "overviewfleet.h"

ViewerFixture::ViewerFixture(Database::Engine engine, const QString &server)
    : fixture(engine, server)
{
    // When the fixture failed, iniPath stays empty and the connection unopened; OPEN_VIEWER_ON
    // then ends the test through PLATTWART_REQUIRE_TEST_DATABASE.
    if (!fixture.isReady())
        return;
    iniPath = fixture.writeIni(folder.path());
    connection.setConnectionString(fixture.connectionString());
    connection.open();
    overviewfleet::add(connection);
}
