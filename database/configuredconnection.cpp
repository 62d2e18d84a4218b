#include "configuredconnection.h"

#include "database.h"

#include <QFileInfo>

namespace configuration {

void OpenConfiguredConnection(Database &database, ProviderNotice &notice, const QString &path)
{
    const QString connectionString = readProvider(path);
    if (connectionString == noProvider())
        notice.showNoProvider();
    if (database.isOpen())
        database.close();
    database.setBaseDirectory(QFileInfo(path).absolutePath());
    // "*" is set as well: opening it then fails with the database layer's error.
    database.setConnectionString(connectionString);
    database.open();
}

} // namespace configuration
