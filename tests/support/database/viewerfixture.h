#pragma once

#include "database.h"
#include "temporarysettings.h"
#include "testdatabase.h"

#include <QString>
#include <QTemporaryDir>

// The overview's fixture fleet in a fresh database with its "plattwart.ini", and an open connection for
// adding rows while a window is open.
struct ViewerFixture
{
    explicit ViewerFixture(Database::Engine engine);

    bool isReady() const { return fixture.isReady(); }

    TestDatabase fixture;
    QTemporaryDir folder;
    QString iniPath;
    Database connection;
};
