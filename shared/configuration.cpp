#include "configuration.h"

#include "database.h"
#include "inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace configuration {

namespace {
const QString noProvider = QStringLiteral("*");
}

QString iniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plattwart.ini"));
}

QString pinFilePath()
{
    return QFileInfo(iniPath()).dir().filePath(QStringLiteral("laufwerke.ini"));
}

QString readProvider(const QString &path)
{
    return IniFile(path).value(QStringLiteral("DB"), QStringLiteral("Provider"), noProvider);
}

void OpenConfiguredConnection(Database &database, ProviderNotice &notice, const QString &path)
{
    const QString connectionString = readProvider(path);
    if (connectionString == noProvider)
        notice.showNoProvider();
    if (database.isOpen())
        database.close();
    database.setBaseDirectory(QFileInfo(path).absolutePath());
    // "*" is set as well: opening it then fails with the database layer's error.
    database.setConnectionString(connectionString);
    database.open();
}

} // namespace configuration
