#pragma once

#include "database.h"
#include "testdatabase.h"

// The overview's fixture fleet (overviewfleet) in a fresh database of the current test row, with an open
// connection. The rows of addRows() give each engine with the current schema, whose drive table the
// overview reads, and with the earlier schema, whose Laufwerke it reads instead: both of its paths.
//
//   void MyTest::overview_data() { FleetDatabase::addRows(); }
//   void MyTest::overview()
//   {
//       FleetDatabase data;
//       PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
//       ... data.connection ...
//   }
struct FleetDatabase
{
    // The columns "engine" (Database::Engine) and "driveTable" (bool), a row for each engine and schema.
    static void addRows();

    // Of the current row of addRows().
    FleetDatabase();

    bool driveTable;
    TestDatabase fixture;
    Database connection;
};
