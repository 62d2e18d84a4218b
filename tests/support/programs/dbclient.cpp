// A second database client for the tests, run as a separate process:
//   plattwart_dbclient open <connection string>
//       opens the connection; prints the error and exits 1 when that fails
//   plattwart_dbclient record <connection string> <machine> <rows>
//       records <rows> drive rows under <machine> as the recorder does: look up the machine's
//       Server row (adding it once), then append one Laufwerke row, again and again
#include "database.h"
#include "plattwarterror.h"
#include "query.h"
#include "table.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

namespace {

int lookUpOrAdd(Database &database, Table &server, const QString &machine)
{
    Query query(database);
    query.addLine(QStringLiteral("SELECT ID FROM Server WHERE Server = :name"));
    query.bindValue(QStringLiteral(":name"), machine);
    query.open();
    if (query.recordCount() == 0) {
        query.close();
        return server.appendReturningId({machine}, QStringLiteral("ID"));
    }
    query.first();
    return query.intValue(QStringLiteral("id"));
}

void record(Database &database, const QString &machine, int rows)
{
    Table server(database, QStringLiteral("Server"), {QStringLiteral("Server")});
    Table drives(database, QStringLiteral("Laufwerke"),
                 {QStringLiteral("ServerID"), QStringLiteral("Datum"), QStringLiteral("Zeit"),
                  QStringLiteral("Laufwerk"), QStringLiteral("Kapazitaet"), QStringLiteral("Frei")});
    server.open();
    drives.open();
    for (int i = 0; i < rows; ++i) {
        const int id = lookUpOrAdd(database, server, machine);
        const QDateTime now = QDateTime::currentDateTime();
        drives.append({id, now.date(), now.time(), QStringLiteral("C"), 1000 + i, i});
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const bool isOpen = args.size() == 3 && args.at(1) == QLatin1String("open");
    const bool isRecord = args.size() == 5 && args.at(1) == QLatin1String("record");
    if (!isOpen && !isRecord) {
        err << "usage: plattwart_dbclient open CONNECTION | record CONNECTION MACHINE ROWS\n";
        return 2;
    }
    try {
        Database database;
        database.setConnectionString(args.at(2));
        database.open();
        if (isRecord)
            record(database, args.at(3), args.at(4).toInt());
    } catch (const PlattwartError &error) {
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}
