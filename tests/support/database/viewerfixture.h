#pragma once

#include "database.h"
#include "overviewfleet.h"
#include "temporarysettings.h"
#include "testdatabase.h"

#include <QString>
#include <QTemporaryDir>

// The overview's fixture fleet in a fresh database with its "plattwart.ini", and an open connection for
// adding rows while a window is open.
struct ViewerFixture
{
    // server: a superuser connection string of the PostgreSQL server to use instead of PLATTWART_TEST_PG.
    explicit ViewerFixture(Database::Engine engine, const QString &server = QString());

    bool isReady() const { return fixture.isReady(); }

    TestDatabase fixture;
    QTemporaryDir folder;
    QString iniPath;
    Database connection;
};

// The viewer (tfanzeige.h) on the fixture fleet at its reference day, not yet shown: window on data of engine.
// A macro, as it declares both in the test and must end the test when the fixture fails.
#define OPEN_VIEWER_ON(window, data, engine)                                       \
    ViewerFixture data(engine);                                                    \
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);                                 \
    Tfanzeige window(data.iniPath);                                                \
    window.datum()->setDate(overviewfleet::referenceDay)
