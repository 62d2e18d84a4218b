#include "configuredconnection.h"

#include "database.h"
#include "openfailure.h"
#include "plattwarterror.h"

#include <QDir>
#include <QFileInfo>

namespace configuration {

namespace {

// How "plattwart.ini" names the database: the key Provider holds the whole connection string. On one line, as
// every error of an unattended run is.
const QString iniForm = QStringLiteral(
    "Sie nennt die Datenbank unter der Zeile „[DB]“ in der Zeile „Provider=Provider=SQLite;Data Source=plattwart.db“ "
    "(für PostgreSQL „Provider=Provider=PostgreSQL;Host=…;Port=5432;Database=plattwart;User ID=…“).");

// The error of a connection string that is not configured, naming the file that was looked for.
DatabaseError notConfigured(const QString &path)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString what = QFileInfo::exists(path)
        ? QStringLiteral("Die Konfigurationsdatei „%1“ nennt im Abschnitt [DB] keinen Provider.").arg(file)
        : QStringLiteral("Die Konfigurationsdatei „%1“ gibt es nicht.").arg(file);
    return DatabaseError(openfailure::lead() + QStringLiteral(": ") + what + QLatin1Char(' ') + iniForm);
}

} // namespace

void OpenConfiguredConnection(Database &database, ProviderNotice &notice, const QString &path)
{
    const QString connectionString = readProvider(path);
    if (connectionString == noProvider())
        notice.showNoProvider();
    if (database.isOpen())
        database.close();
    database.setBaseDirectory(QFileInfo(path).absolutePath());
    database.setConnectionString(connectionString);
    // "*" is no connection string: the error names the file that should have given one.
    if (connectionString == noProvider())
        throw notConfigured(path);
    database.open();
}

} // namespace configuration
