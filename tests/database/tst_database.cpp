/*
 * Tests opening a Database from a connection string, and the German messages when that fails, for
 * SQLite files and PostgreSQL servers. initTestCase makes two loopback ports shared by the data
 * functions and the tests: one listens and never accepts, the other was bound and then closed, so
 * nothing listens on it. The SQLite tests set a base directory and check that a failed open leaves
 * the folder listing unchanged. The permission cases run the separate client program, as user
 * 65534 when the tests run as root. The PostgreSQL tests change single settings of the fixture's
 * connection string and check that the password never shows in a message.
 */
#include "connectionstring.h"
#include "database.h"
#include "plattwarterror.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opening the connection: bad connection strings, SQLite files that cannot serve, PostgreSQL servers
// that refuse.
class TestDatabaseConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void badConnectionString_data();
    void badConnectionString();
    void sqliteFileCannotServe_data();
    void sqliteFileCannotServe();
    void sqliteUnreadableFile();
    void sqliteClosedFolderNamesWhoMay_data();
    void sqliteClosedFolderNamesWhoMay();
    void sqlitePathRelativeAndUnusual_data();
    void sqlitePathRelativeAndUnusual();
    void fixtureWritesIni();

    void postgresRefuses_data();
    void postgresRefuses();
    void postgresSettingsCannotInject();
    void postgresHostLists_data();
    void postgresHostLists();
    void postgresPasswordSpellings_data();
    void postgresPasswordSpellings();
    void postgresPasswordWithSemicolon();

private:
    // Sorted by name, with hidden files included, so two listings are equal only if the folder
    // holds exactly the same entries.
    static QStringList listing(const QString &folder);
    static int localPort(int socket);

    int m_silentSocket = -1;    // accepts connections and never answers
    // The port of m_silentSocket, read back after binding to port 0.
    int m_silentPort = 0;
    // A port that was bound once and then freed, so connections to it are refused.
    int m_closedPort = 0;
};

void TestDatabaseConnection::initTestCase()
{
    m_silentSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the value-initialisation, so the kernel picks a free port and
    // localPort reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(bind(m_silentSocket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    // Listening without ever calling accept: the kernel completes the connection in the backlog,
    // and the client waits for a server that never speaks.
    QVERIFY(listen(m_silentSocket, 8) == 0);
    m_silentPort = localPort(m_silentSocket);

    // Bound to a kernel-chosen port and closed at once, so nothing listens there and connections
    // are refused.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(bind(closed, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    m_closedPort = localPort(closed);
    ::close(closed);
}

void TestDatabaseConnection::cleanupTestCase()
{
    if (m_silentSocket >= 0)
        ::close(m_silentSocket);
}

int TestDatabaseConnection::localPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

QStringList TestDatabaseConnection::listing(const QString &folder)
{
    // Used to compare a folder before and after an open attempt.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestDatabaseConnection::badConnectionString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");   // parts of the German message

    // Every row expects the common lead, then the listed parts. Where the provider is missing or
    // wrong, the parts include SQLite and PostgreSQL, the choices on offer.
    QTest::newRow("empty") << "" << QStringList{"keinen Provider", "SQLite", "PostgreSQL"};
    QTest::newRow("star") << "*" << QStringList{"ungültig", "SQLite", "PostgreSQL"};
    // Several rows contain Password=geheim, so the test can check that no message quotes it.
    QTest::newRow("jet") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\daten\\plattwart.mdb;Password=geheim"
                         << QStringList{"„Microsoft.Jet.OLEDB.4.0“", "nicht unterstützt", "SQLite", "PostgreSQL"};
    QTest::newRow("other provider") << "Provider=Oracle;Password=geheim"
                                    << QStringList{"„Oracle“", "SQLite", "PostgreSQL"};
    QTest::newRow("no provider") << "Data Source=plattwart.db" << QStringList{"keinen Provider", "SQLite"};
    QTest::newRow("empty provider") << "Provider= ;Password=geheim" << QStringList{"keinen Provider"};
    QTest::newRow("unbalanced quotes") << "Provider=PostgreSQL;Password=\"geheim;Host=x"
                                       << QStringList{"nicht geschlossen", "SQLite", "PostgreSQL"};
    // SQLite needs Data Source, and blanks alone count as empty.
    QTest::newRow("no data source") << "Provider=SQLite" << QStringList{"Datenbankdatei", "Data Source"};
    QTest::newRow("empty data source") << "Provider=SQLite;Data Source=  " << QStringList{"Datenbankdatei"};
    // Keys are checked per engine; one the engine does not know is named in the message.
    QTest::newRow("unknown SQLite key") << "Provider=SQLite;Data Source=x.db;Mode=Share Deny None"
                                        << QStringList{"„Mode“", "unbekannt"};
    QTest::newRow("unknown PostgreSQL key") << "Provider=PostgreSQL;Host=127.0.0.1;Farbe=blau;Password=geheim"
                                            << QStringList{"„Farbe“", "PostgreSQL", "unbekannt"};
    QTest::newRow("bad port") << "Provider=PostgreSQL;Host=127.0.0.1;Port=fünf" << QStringList{"Portnummer", "„fünf“"};
    QTest::newRow("bad port in a list") << "Provider=PostgreSQL;Host=db1,db2;Port=5432,fünf;Password=geheim"
                                        << QStringList{"Portnummer", "„fünf“"};
    // Two ports for one host are refused, and the message counts both.
    QTest::newRow("more ports than hosts") << "Provider=PostgreSQL;Host=127.0.0.1;Port=55520,55521;Password=geheim"
                                           << QStringList{"1 Server", "2 Ports"};
    // A ';' inside a quoted value is allowed in the connection string but refused in a setting
    // handed to libpq. The message names the setting by its libpq keyword, application_name.
    QTest::newRow("; in a libpq setting") << "Provider=PostgreSQL;Application Name=\"a;b\""
                                          << QStringList{"application_name", "„;“"};
}

void TestDatabaseConnection::badConnectionString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    Database database;
    // The base directory is an empty temporary folder. It must still be empty afterwards, so the
    // attempt created no SQLite file.
    database.setBaseDirectory(folder.path());
    database.setConnectionString(text);
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    QVERIFY2(message.startsWith(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden: ")),
             qPrintable(message));
    for (const QString &part : expected)
        QVERIFY2(message.contains(part), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("geheim")), qPrintable(message));
    QVERIFY(!database.isOpen());
    QCOMPARE(listing(folder.path()), QStringList());
}

void TestDatabaseConnection::sqliteFileCannotServe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");    // empty: no file; "/": a folder
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << "fehlt.db" << QByteArray() << "gibt es nicht";
    QTest::newRow("mistyped extension") << "plattwart.dbb" << QByteArray() << "gibt es nicht";
    QTest::newRow("folder") << "ordner" << QByteArray("/") << "keine Datei";
    QTest::newRow("text file") << "notizen.txt" << QByteArray("Dies ist keine Datenbank, sondern Text.\n"
                                                               "Sie hat mehrere Zeilen und ist lang genug.\n")
                               << "keine lesbare SQLite-Datenbank";
}

void TestDatabaseConnection::sqliteFileCannotServe()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (contents == "/") {
        QVERIFY(QDir(folder.path()).mkdir(name));
    } else if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // Kept so the test can show that the failed open added no entry to the folder.
    const QStringList before = listing(folder.path());

    Database database;
    database.setBaseDirectory(folder.path());
    database.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + name);
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    QVERIFY2(message.contains(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden")),
             qPrintable(message));
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The message names the full path resolved against the base directory, not only the name from
    // the connection string.
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY(!database.isOpen());
    QCOMPARE(listing(folder.path()), before);
    // A file that was there must keep its bytes: the failed open wrote nothing into it.
    if (!contents.isEmpty() && contents != "/") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

void TestDatabaseConnection::sqliteUnreadableFile()
{
    // The file belongs to the fixture's user and is closed to everybody; a client running as another
    // user (nobody, when the tests run as root) must fail without touching it.
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    // The folder gets rwx for its owner, none for its group and r-x for others, so another user
    // can reach the file. The failure then comes from the file's own mode, which is cleared
    // entirely.
    const QString folder = QFileInfo(fixture.sqliteFile()).path();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(QFile::setPermissions(fixture.sqliteFile(), {}));
    const QStringList before = listing(folder);

    QProcess client;
    const QStringList arguments = {QStringLiteral("open"), fixture.connectionString()};
    // Root is not held back by file modes, so as root the client runs through setpriv as uid and
    // gid 65534 with no extra groups. Otherwise, even the owner cannot read a file with an empty
    // mode.
    if (geteuid() == 0) {
        client.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                            QStringLiteral("--clear-groups"), QStringLiteral(PLATTWART_DBCLIENT)}
                                                    + arguments);
    } else {
        client.start(QStringLiteral(PLATTWART_DBCLIENT), arguments);
    }
    // An argument of -1 waits with no time limit.
    QVERIFY(client.waitForFinished(-1));
    const QString message = QString::fromUtf8(client.readAllStandardError());
    // As these tests expect, the client reports a failed open with exit code 1 and the message on
    // standard error.
    QCOMPARE(client.exitCode(), 1);
    QVERIFY2(message.contains(QStringLiteral("kann nicht gelesen werden")), qPrintable(message));
    QCOMPARE(listing(folder), before);
}

void TestDatabaseConnection::sqliteClosedFolderNamesWhoMay_data()
{
    QTest::addColumn<int>("folderPermissions");
    QTest::addColumn<QString>("whoMay");
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // The folder's group bits decide the wording. With group access, the message names the group
    // and how to join it; without it, only the owner is named.
    QTest::newRow("open to its group") << int(owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup)
                                       << "dürfen nur der Eigentümer „root“ und die Gruppe „root“ öffnen. Wer die Datenbank "
                                          "öffnen soll, gehört in die Gruppe „root“ (adduser BENUTZER root";
    QTest::newRow("open to its owner") << int(owner) << "darf nur der Eigentümer „root“ öffnen.";
}

void TestDatabaseConnection::sqliteClosedFolderNamesWhoMay()
{
    // The package's folder of the database lets its owner and group in, no one else: another user is told
    // that access is refused, and who may, rather than that the file does not exist.
    QFETCH(int, folderPermissions);
    QFETCH(QString, whoMay);
    // Only root can start the client as another user through setpriv.
    if (geteuid() != 0)
        QSKIP("opening as a user outside the folder's group needs root to change the user");
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    const QString folder = QFileInfo(fixture.sqliteFile()).path();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions::fromInt(folderPermissions)));

    QProcess client;
    client.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), QStringLiteral(PLATTWART_DBCLIENT),
                                             QStringLiteral("open"), fixture.connectionString()});
    QVERIFY(client.waitForFinished(-1));
    const QString message = QString::fromUtf8(client.readAllStandardError());
    QCOMPARE(client.exitCode(), 1);
    // The message names both the file and the folder that blocks the way to it.
    QVERIFY2(message.contains(QStringLiteral("Der Zugriff auf die Datenbankdatei „%1“ wird verweigert: den Ordner „%2“ ")
                                  .arg(fixture.sqliteFile(), folder)),
             qPrintable(message));
    QVERIFY2(message.contains(whoMay), qPrintable(message));
    // The folder hides the file from uid 65534, yet the message must not claim the file is
    // missing.
    QVERIFY2(!message.contains(QStringLiteral("gibt es nicht")), qPrintable(message));
}

void TestDatabaseConnection::sqlitePathRelativeAndUnusual_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("dataSource");   // as written in the connection string

    QTest::newRow("relative, beside the INI") << "" << "plattwart.db" << "plattwart.db";
    QTest::newRow("relative, below") << "daten" << "plattwart.db" << "daten/plattwart.db";
    // A '..' in the relative path still leads to the copied file.
    QTest::newRow("relative with ..") << "daten" << "plattwart.db" << "daten/../daten/plattwart.db";
    // Blanks, '#', '%', '?' and '&' would carry meaning in a URI; the file must still be found
    // under its literal name.
    QTest::newRow("URI characters") << "a b#c%20d?e&f" << "plattwart.db" << "\"a b#c%20d?e&f/plattwart.db\"";
    // Qt takes a path that starts with ':' for one of its resources.
    QTest::newRow("leading colon") << "" << ":plattwart.db" << ":plattwart.db";
    // Here the colon leads the folder name, so the relative path starts with it.
    QTest::newRow("leading colon, below") << ":daten" << "plattwart.db" << ":daten/plattwart.db";
}

void TestDatabaseConnection::sqlitePathRelativeAndUnusual()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, fileName);
    QFETCH(QString, dataSource);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QTemporaryDir folder;
    // With an empty subfolder, targetFolder ends in '/', and target holds a doubled slash that the
    // file system accepts.
    const QString targetFolder = folder.path() + QLatin1Char('/') + subfolder;
    QVERIFY(QDir().mkpath(targetFolder));
    const QString target = targetFolder + QLatin1Char('/') + fileName;
    QVERIFY(QFile::copy(fixture.sqliteFile(), target));

    Database database;
    database.setBaseDirectory(folder.path());
    database.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + dataSource);
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    QCOMPARE(database.engine(), Database::Engine::SQLite);
    QVERIFY_THROWS_NO_EXCEPTION(database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES (?)"), {QStringLiteral("x")}));
    // Closed first, so sqlite3 opens the file with no other connection holding it.
    database.close();

    QProcess sqlite;
    // sqlite3 on the literal target path shows that the row went into that very file, not into a
    // file found at another resolved path.
    sqlite.start(QStringLiteral("sqlite3"), {target, QStringLiteral("SELECT count(*) FROM Server")});
    QVERIFY(sqlite.waitForFinished(-1));
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("1"));
}

void TestDatabaseConnection::fixtureWritesIni()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QTemporaryDir folder;
    QFile ini(fixture.writeIni(folder.path()));
    QCOMPARE(QFileInfo(ini).fileName(), QStringLiteral("plattwart.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The INI holds exactly one section and one line, with the connection string written as given
    // after 'Provider='.
    QCOMPARE(QString::fromUtf8(ini.readAll()), QStringLiteral("[DB]\nProvider=%1\n").arg(fixture.connectionString()));
}

void TestDatabaseConnection::postgresRefuses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");      // "<password>": the server's real password
    QTest::addColumn<QString>("expected");   // part of the engine's message

    QTest::newRow("wrong password") << "Password" << "falsch-geheim-4711" << "password authentication failed";
    // The data function runs after initTestCase, so both ports are already known here.
    QTest::newRow("closed port") << "Port" << QString::number(m_closedPort) << "refused";
    QTest::newRow("server does not answer") << "Port" << QString::number(m_silentPort) << "timeout";
    // The server repeats the database name; named like the password, it must not show.
    QTest::newRow("password in the engine's message") << "Database" << "<password>" << "does not exist";
}

void TestDatabaseConnection::postgresRefuses()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    const QString password = settings.value(QStringLiteral("Password"));
    // The '<password>' row puts the server's real password into the named key.
    settings.setValue(key, value == QStringLiteral("<password>") ? password : value);
    // A timeout of 2 on every row keeps the silent-port row from waiting long.
    settings.setValue(QStringLiteral("Connect Timeout"), QStringLiteral("2"));

    Database database;
    database.setConnectionString(settings.toString());
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    QVERIFY2(message.startsWith(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden: ")),
             qPrintable(message));
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The fixture's password and the wrong one are both checked, so neither may appear in the
    // message.
    QVERIFY2(!message.contains(password), "the message shows the password");
    QVERIFY2(!message.contains(QStringLiteral("falsch-geheim")), "the message shows the password");
    QVERIFY(!database.isOpen());
}

void TestDatabaseConnection::postgresSettingsCannotInject()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    // The name holds quotes, a backslash and libpq keywords. Were it pasted into a conninfo string
    // unescaped, it could change the database or sslmode.
    const QString name = QStringLiteral("x' dbname='postgres' \\' sslmode=require");
    settings.setValue(QStringLiteral("Application Name"), name);

    Database database;
    database.setConnectionString(settings.toString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    QueryResult query;
    QVERIFY_THROWS_NO_EXCEPTION(query = database.exec(
                           QStringLiteral("SELECT current_database(), current_setting('application_name')")));
    QVERIFY(query.next());
    // The connection reached the fixture's database, and the server stored the name exactly as
    // given.
    QCOMPARE(query.value(0).toString(), settings.value(QStringLiteral("Database")));
    QCOMPARE(query.value(1).toString(), name);
}

void TestDatabaseConnection::postgresHostLists_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");          // "<port>": the server's, "<closed>": one where none listens
    QTest::addColumn<bool>("connects");

    QTest::newRow("the second host's own port") << "127.0.0.1,127.0.0.1" << "<closed>,<port>" << true;
    QTest::newRow("one port for both hosts") << "127.0.0.1, localhost" << "<port>" << true;
    // Both hosts point at the closed port, so the open has to fail.
    QTest::newRow("no host answers") << "127.0.0.1,127.0.0.1" << "<closed>,<closed>" << false;
    // A value that would move the connection to the server's port if it reached libpq as a setting.
    QTest::newRow("quoted port in the host") << "127.0.0.1' port='<port>" << "<closed>" << false;
    QTest::newRow("port in the host") << "127.0.0.1 port=<port>" << "<closed>" << false;
    QTest::newRow("port in a host list") << "127.0.0.1,127.0.0.1' port='<port>" << "<closed>,<closed>" << false;
    QTest::newRow("escaped quote in the host") << "127.0.0.1\\' port='<port>" << "<closed>" << false;
}

void TestDatabaseConnection::postgresHostLists()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, connects);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    const QString serverPort = settings.value(QStringLiteral("Port"));
    // The placeholders are replaced in both the host and the port text before they go into the
    // settings.
    for (QString *value : {&host, &port}) {
        value->replace(QStringLiteral("<port>"), serverPort);
        value->replace(QStringLiteral("<closed>"), QString::number(m_closedPort));
    }
    settings.setValue(QStringLiteral("Host"), host);
    settings.setValue(QStringLiteral("Port"), port);
    settings.setValue(QStringLiteral("Connect Timeout"), QStringLiteral("2"));

    Database database;
    database.setConnectionString(settings.toString());
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    // A row that connects must reach the real server, as the port it reports shows.
    if (connects) {
        QVERIFY2(message.isNull(), qPrintable(message));
        QueryResult query;
        QVERIFY_THROWS_NO_EXCEPTION(query = database.exec(QStringLiteral("SELECT current_setting('port')")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), serverPort);
    } else {
        // Rows that must fail show that the injected ' port=' text in the host did not reach libpq
        // as a setting.
        QVERIFY2(message.startsWith(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden: ")),
                 qPrintable(message));
        QVERIFY(!database.isOpen());
    }
}

void TestDatabaseConnection::postgresPasswordSpellings_data()
{
    QTest::addColumn<QString>("key");

    QTest::newRow("Password") << "Password";
    QTest::newRow("PWD") << "PWD";
    QTest::newRow("underscore") << "Pass_word";
    QTest::newRow("blank") << "pass word";
}

// The password under any spelling of its key logs in, and the server's echo of it (here as the name of a
// missing database) never shows.
void TestDatabaseConnection::postgresPasswordSpellings()
{
    QFETCH(QString, key);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    const ConnectionString given = ConnectionString::parse(fixture.connectionString());
    const QString password = given.value(QStringLiteral("Password"));
    // The new settings copy every pair except the secret ones, so the password sits only under
    // this row's spelling of the key.
    ConnectionString settings;
    for (const auto &[name, value] : given.pairs()) {
        if (!ConnectionString::isSecretKey(name))
            settings.setValue(name, value);
    }
    settings.setValue(key, password);
    // The password also becomes the database name. The server then refuses with 'does not exist'
    // and quotes the name, which must be hidden.
    settings.setValue(QStringLiteral("Database"), password);

    Database database;
    database.setConnectionString(settings.toString());
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    // Reaching 'does not exist' means the login under this key spelling succeeded.
    QVERIFY2(message.contains(QStringLiteral("does not exist")), qPrintable(message));
    QVERIFY2(!message.contains(password), "the message shows the password");
}

// A password may hold a ';' (quoted in the connection string): it reaches the server, which refuses the wrong
// one, and never shows.
void TestDatabaseConnection::postgresPasswordWithSemicolon()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    // toString has to quote the value, or its ';' would split it into two parts.
    settings.setValue(QStringLiteral("Password"), QStringLiteral("falsch;geheim"));

    Database database;
    database.setConnectionString(settings.toString());
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    QVERIFY2(message.contains(QStringLiteral("password authentication failed")), qPrintable(message));
    // Checking for 'geheim' also catches a message that shows only the part after the ';'.
    QVERIFY2(!message.contains(QStringLiteral("geheim")), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestDatabaseConnection)
#include "tst_database.moc"
