#pragma once

#include "database.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

// The row readers behind Database::readRows, one for each engine's own library, working on the
// connection that Qt's driver opened.
namespace enginerows {

struct Request
{
    const Database &database;       // its fail() reports an engine failure
    const QByteArray &sql;          // the text after engineSql, in UTF-8
    const QVariantList &values;     // already bindable
    const Database::RowHandler &onRow;
    const QString &failureLead;
};

void readSqlite(const Request &request);
void readPostgres(const Request &request);

} // namespace enginerows
