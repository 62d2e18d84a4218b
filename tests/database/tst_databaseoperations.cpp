/*
 * Tests the Database, Table and Query layer against every engine row that
 * TestDatabase::addEngineRows supplies, and each data-driven test starts from a fresh fixture
 * database. Most tests build a Connection through OPEN_CONNECTION, which opens the Database and
 * then both Tables, and then check results through a Query on the same or a second connection, or
 * through the fixture's runCli, whose rows come back joined by newlines with columns separated by
 * "|". Failures are checked by their message text from TestDatabase::thrownMessage; a non-null
 * result means something was thrown. The last three tests run only on PostgreSQL, create a login
 * role with a random suffix, and revoke and drop it on their last line.
 */
#include "connectionstring.h"
#include "database.h"
#include "plattwarterror.h"
#include "query.h"
#include "table.h"
#include "testdatabase.h"
#include "tools.h"

#include <QtTest>

#include <memory>

// Every operation that the recorder and the viewer need from the database layer, with the same test
// bodies against SQLite and PostgreSQL.
class TestDatabaseOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectOpenClose_data() { TestDatabase::addEngineRows(); }
    void connectOpenClose();
    void openTables_data() { TestDatabase::addEngineRows(); }
    void openTables();
    void insertServerReadsNewId_data() { TestDatabase::addEngineRows(); }
    void insertServerReadsNewId();
    void queryCountsRowsExactly_data() { TestDatabase::addEngineRows(); }
    void queryCountsRowsExactly();
    void forwardOnlyQueryReadsEveryRowOnce_data() { TestDatabase::addEngineRows(); }
    void forwardOnlyQueryReadsEveryRowOnce();
    void driveRowIsStoredAtOnce_data() { TestDatabase::addEngineRows(); }
    void driveRowIsStoredAtOnce();
    void dateAndTimeInNativeTypes_data() { TestDatabase::addEngineRows(); }
    void dateAndTimeInNativeTypes();
    void dayQueryWalksRowsInOrder_data() { TestDatabase::addEngineRows(); }
    void dayQueryWalksRowsInOrder();
    void failuresCarryTheEnginesMessage_data() { TestDatabase::addEngineRows(); }
    void failuresCarryTheEnginesMessage();
    void appendOnlyTableOpens();
    void tableLookupTellsTheCause_data();
    void tableLookupTellsTheCause();
    void forwardOnlyFailureAfterRowsThrows();
};

namespace {

// Column order for the Laufwerke table: server id, date, time, drive, capacity, free. Every row
// passed to drives.append lists its values in this order.
const QStringList driveColumns = {QStringLiteral("ServerID"), QStringLiteral("Datum"),    QStringLiteral("Zeit"),
                                  QStringLiteral("Laufwerk"), QStringLiteral("Kapazitaet"), QStringLiteral("Frei")};

// An open connection with the two tables, as the recorder holds them.
struct Connection
{
    // The Database is opened before the Tables, because each Table is built on it. An exception
    // from any open leaves the constructor, so make_unique in OPEN_CONNECTION fails under
    // QVERIFY_THROWS_NO_EXCEPTION.
    explicit Connection(const TestDatabase &fixture)
    {
        database.setConnectionString(fixture.connectionString());
        database.open();
        server.open();
        drives.open();
    }

    // This member must stay declared first. Members are built in declaration order, so both Tables
    // receive an already constructed Database, and they are destroyed before it.
    Database database;
    // Only the Server column is listed; the ID column is never appended and is read back through
    // appendReturningId.
    Table server{database, QStringLiteral("Server"), {QStringLiteral("Server")}};
    Table drives{database, QStringLiteral("Laufwerke"), driveColumns};
};

} // namespace

// A fresh database of the row's engine and a Connection to it, declared in the test. A macro for the reason
// PLATTWART_FETCH_TEST_DATABASE is one.
#define OPEN_CONNECTION(fixture, connection)                                       \
    PLATTWART_FETCH_TEST_DATABASE(fixture);                                        \
    std::unique_ptr<Connection> connection;                                        \
    QVERIFY_THROWS_NO_EXCEPTION(connection = std::make_unique<Connection>(fixture))

// This test uses a bare Database instead of Connection so that it can check the state before the
// first open.
void TestDatabaseOperations::connectOpenClose()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database database;
    database.setConnectionString(fixture.connectionString());
    QVERIFY(!database.isOpen());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    QVERIFY(database.isOpen());
    QCOMPARE(database.engine(), engine);
    // Opening again closes first, as the connection step does.
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    QVERIFY(database.isOpen());
    database.close();
    QVERIFY(!database.isOpen());
    // After close, exec must throw, and its message must contain "nicht geöffnet".
    const QString message = TestDatabase::thrownMessage([&] { database.exec(QStringLiteral("SELECT 1")); });
    QVERIFY2(message.contains(QStringLiteral("nicht geöffnet")), qPrintable(message));
    database.close();   // closing a closed connection is harmless
}

void TestDatabaseOperations::openTables()
{
    OPEN_CONNECTION(fixture, c);
    QVERIFY(c->server.isOpen());
    QVERIFY(c->drives.isOpen());
    c->drives.close();
    c->server.close();
    QVERIFY(!c->server.isOpen());
    // A closed Table refuses append; the test checks only that something was thrown, not the text.
    QVERIFY(!TestDatabase::thrownMessage([&] { c->server.append({QStringLiteral("x")}); }).isNull());

    // "Laufwerk" without the final e is not a table of the schema. The open must throw with the
    // table lead and leave isOpen false.
    Table missing(c->database, QStringLiteral("Laufwerk"), {QStringLiteral("Laufwerk")});
    QString message = TestDatabase::thrownMessage([&] { missing.open(); });
    QVERIFY2(message.startsWith(QStringLiteral("Die Tabelle „Laufwerk“ kann nicht geöffnet werden: ")), qPrintable(message));
    QVERIFY(!missing.isOpen());

    // The table exists but lacks the requested column. Opening still fails, and the message names
    // the table.
    Table missingColumn(c->database, QStringLiteral("Server"), {QStringLiteral("Name")});
    message = TestDatabase::thrownMessage([&] { missingColumn.open(); });
    QVERIFY2(message.contains(QStringLiteral("„Server“")), qPrintable(message));
    QVERIFY(!missingColumn.isOpen());
}

// IDs come from the engine: the first is positive and each later one is larger.
void TestDatabaseOperations::insertServerReadsNewId()
{
    OPEN_CONNECTION(fixture, c);
    int first = 0;
    int second = 0;
    QVERIFY_THROWS_NO_EXCEPTION(first = c->server.appendReturningId({QStringLiteral("rechner-1")}, QStringLiteral("ID")));
    // A 50-character name is read back intact by the runCli check below, so the Server column must
    // hold at least 50 characters.
    QVERIFY_THROWS_NO_EXCEPTION(second = c->server.appendReturningId({QString(50, QLatin1Char('x'))}, QStringLiteral("ID")));
    QVERIFY(first > 0);
    QVERIFY(second > first);

    bool duplicate = false;
    try {
        // Only DuplicateKeyError is caught here. Any other exception type leaves the test, and a
        // missing throw leaves duplicate false.
        c->server.appendReturningId({QStringLiteral("rechner-1")}, QStringLiteral("ID"));
    } catch (const DuplicateKeyError &error) {
        duplicate = error.message().startsWith(QStringLiteral("Die Zeile konnte nicht in die Tabelle „Server“ eingefügt werden: "));
    }
    QVERIFY(duplicate);
    // The collision leaves the connection usable.
    int third = 0;
    QVERIFY_THROWS_NO_EXCEPTION(third = c->server.appendReturningId({QStringLiteral("rechner-3")}, QStringLiteral("ID")));
    QVERIFY(third > second);

    QString rows;
    // runCli reads through a separate client. The expected text is, for example, "5|rechner-1" on
    // its first line.
    QVERIFY2(fixture.runCli(QStringLiteral("SELECT ID, Server FROM Server ORDER BY ID"), rows), qPrintable(rows));
    QCOMPARE(rows, QStringLiteral("%1|rechner-1\n%2|%3\n%4|rechner-3")
                       .arg(first).arg(second).arg(QString(50, QLatin1Char('x'))).arg(third));
}

void TestDatabaseOperations::queryCountsRowsExactly()
{
    OPEN_CONNECTION(fixture, c);
    QList<int> ids;
    for (const char *name : {"alpha", "beta", "gamma"}) {
        QVERIFY_THROWS_NO_EXCEPTION(ids.append(c->server.appendReturningId({QString::fromLatin1(name)}, QStringLiteral("ID"))));
    }

    Query query(c->database);
    // One statement text serves four passes with :name rebound each time. recordCount must be
    // exactly 1 for each inserted name and 0 for "delta".
    query.addLine(QStringLiteral("select id from Server where Server = :name"));
    for (int i = 0; i < 4; ++i) {
        const QString name = i < 3 ? QStringList{"alpha", "beta", "gamma"}.at(i) : QStringLiteral("delta");
        query.bindValue(QStringLiteral(":name"), name);
        QVERIFY_THROWS_NO_EXCEPTION(query.open());
        QCOMPARE(query.recordCount(), i < 3 ? 1 : 0);
        if (i < 3) {
            QVERIFY(query.first());
            // The SQL asks for "id" and the next line reads "ID"; both resolve to the same column,
            // so intValue lookup ignores case.
            QCOMPARE(query.intValue(QStringLiteral("id")), ids.at(i));
            QCOMPARE(query.intValue(QStringLiteral("ID")), ids.at(i));
        } else {
            QVERIFY(!query.first());
        }
        query.close();
    }

    // clear empties the lines and setLines replaces them, so the second statement carries nothing
    // from the first.
    query.clear();
    QVERIFY(query.lines().isEmpty());
    query.setLines({QStringLiteral("SELECT ID"), QStringLiteral("FROM Server"), QStringLiteral("ORDER BY ID")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QCOMPARE(query.recordCount(), 3);
    QList<int> walked;
    // On a freshly opened query, next moves to the first row, so the loop reads all three IDs in
    // ID order.
    while (query.next())
        walked.append(query.intValue(QStringLiteral("id")));
    QCOMPARE(walked, ids);
    // Walking to the end leaves the count unchanged.
    QCOMPARE(query.recordCount(), 3);
}

void TestDatabaseOperations::forwardOnlyQueryReadsEveryRowOnce()
{
    OPEN_CONNECTION(fixture, c);
    QList<int> ids;
    for (const char *name : {"alpha", "beta"}) {
        QVERIFY_THROWS_NO_EXCEPTION(ids.append(c->server.appendReturningId({QString::fromLatin1(name)}, QStringLiteral("ID"))));
    }

    Query query(c->database);
    query.setForwardOnly(true);
    query.setLines({QStringLiteral("SELECT ID FROM Server"), QStringLiteral("WHERE Server <> :name ORDER BY ID")});
    query.bindValue(QStringLiteral(":name"), QStringLiteral("keiner"));
    // Each call to walk opens, reads to the end and closes, so a forward-only query executes again
    // on every call.
    const auto walk = [&query] {
        QList<int> walked;
        query.open();
        while (query.next())
            walked.append(query.intValue(QStringLiteral("ID")));
        query.close();
        return walked;
    };
    QList<int> walked;
    QVERIFY_THROWS_NO_EXCEPTION(walked = walk());
    QCOMPARE(walked, ids);

    // Each opening reads afresh: a row added in between shows, and the count stays unknown.
    QVERIFY_THROWS_NO_EXCEPTION(ids.append(c->server.appendReturningId({QStringLiteral("gamma")}, QStringLiteral("ID"))));
    QVERIFY_THROWS_NO_EXCEPTION(walked = walk());
    QCOMPARE(walked, ids);
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QCOMPARE(query.recordCount(), -1);
}

void TestDatabaseOperations::driveRowIsStoredAtOnce()
{
    OPEN_CONNECTION(fixture, c);
    int id = 0;
    QVERIFY_THROWS_NO_EXCEPTION(id = c->server.appendReturningId({QStringLiteral("rechner")}, QStringLiteral("ID")));
    // The values follow driveColumns. The capacity 476940 and free 120443 are read back unchanged
    // below.
    QVERIFY_THROWS_NO_EXCEPTION(c->drives.append({id, QDate(2008, 3, 7), QTime(8, 0, 1), QStringLiteral("C"), 476940, 120443}));
    // Empty QVariants are stored as NULL, as the isNull checks on the second row show.
    QVERIFY_THROWS_NO_EXCEPTION(c->drives.append({id, QDate(2008, 3, 7), QTime(8, 0, 1), QStringLiteral("E"), QVariant(), QVariant()}));

    // A second connection sees both rows while the first one stays open: no transaction holds them.
    Database other;
    other.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(other.open());
    Query query(other);
    query.setLines({QStringLiteral("SELECT ServerID, Laufwerk, Kapazitaet, Frei FROM Laufwerke ORDER BY Laufwerk")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QCOMPARE(query.recordCount(), 2);
    QVERIFY(query.next());
    QCOMPARE(query.intValue(QStringLiteral("ServerID")), id);
    QCOMPARE(query.value(QStringLiteral("Laufwerk")).toString(), QStringLiteral("C"));
    QCOMPARE(query.intValue(QStringLiteral("Kapazitaet")), 476940);
    QCOMPARE(query.intValue(QStringLiteral("Frei")), 120443);
    QVERIFY(query.next());
    QVERIFY(query.value(QStringLiteral("Kapazitaet")).isNull());
    QVERIFY(query.value(QStringLiteral("Frei")).isNull());
    // intValue on a NULL column throws rather than returning 0.
    QVERIFY(!TestDatabase::thrownMessage([&] { query.intValue(QStringLiteral("Frei")); }).isNull());

    // Two values for six columns must throw, and the message names the table.
    QString wrongCount = TestDatabase::thrownMessage([&] { c->drives.append({id, QDate(2008, 3, 7)}); });
    QVERIFY2(wrongCount.contains(QStringLiteral("Laufwerke")), qPrintable(wrongCount));
}

void TestDatabaseOperations::dateAndTimeInNativeTypes()
{
    OPEN_CONNECTION(fixture, c);
    // Server ID 1 has no Server row in this fresh database, and the append must still succeed. The
    // time carries 756 ms.
    QVERIFY_THROWS_NO_EXCEPTION(c->drives.append({1, QDate(2008, 3, 7), QTime(13, 5, 9, 756), QStringLiteral("C"), 1, 1}));

    QString stored;
    // engine is not declared in this body; it comes from the OPEN_CONNECTION expansion. SQLite
    // must store date and time as text, while PostgreSQL uses its date and time types. Both show
    // 13:05:09, so the milliseconds are not kept.
    if (engine == Database::Engine::SQLite) {
        QVERIFY2(fixture.runCli(QStringLiteral("SELECT typeof(Datum), Datum, typeof(Zeit), Zeit FROM Laufwerke"), stored),
                 qPrintable(stored));
        QCOMPARE(stored, QStringLiteral("text|2008-03-07|text|13:05:09"));
    } else {
        QVERIFY2(fixture.runCli(QStringLiteral("SELECT pg_typeof(Datum), Datum, pg_typeof(Zeit), Zeit FROM Laufwerke"), stored),
                 qPrintable(stored));
        QCOMPARE(stored, QStringLiteral("date|2008-03-07|time without time zone|13:05:09"));
    }

    Query query(c->database);
    query.setLines({QStringLiteral("SELECT Datum, Zeit FROM Laufwerke")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QVERIFY(query.first());
    // dateFromValue and timeFromValue must turn either engine's stored form back into QDate and
    // QTime.
    QCOMPARE(SqlDialect::dateFromValue(query.value(QStringLiteral("Datum"))), QDate(2008, 3, 7));
    QCOMPARE(SqlDialect::timeFromValue(query.value(QStringLiteral("Zeit"))), QTime(13, 5, 9));
}

void TestDatabaseOperations::dayQueryWalksRowsInOrder()
{
    OPEN_CONNECTION(fixture, c);
    const QDate day(2008, 3, 7);
    int zeta = 0;
    int alpha = 0;
    QVERIFY_THROWS_NO_EXCEPTION(zeta = c->server.appendReturningId({QStringLiteral("zeta")}, QStringLiteral("ID")));
    QVERIFY_THROWS_NO_EXCEPTION(alpha = c->server.appendReturningId({QStringLiteral("alpha")}, QStringLiteral("ID")));
    // Four rows fall on the day and have a Server row: zeta D, alpha E, zeta C, and alpha C at
    // 23:59:59. The rows of the day before and the day after fail the WHERE clause, and the 4711
    // row is dropped by the inner join.
    const QList<QVariantList> rows = {
        {zeta, day, QTime(9, 0), QStringLiteral("D"), 300, 30},
        {alpha, day.addDays(-1), QTime(9, 0), QStringLiteral("C"), 100, 10},   // the day before
        {alpha, day, QTime(9, 0), QStringLiteral("E"), 200, 20},
        {zeta, day, QTime(9, 0), QStringLiteral("C"), 400, 40},
        {alpha, day.addDays(1), QTime(0, 0), QStringLiteral("C"), 100, 10},    // the day after
        {alpha, day, QTime(23, 59, 59), QStringLiteral("C"), 500, 50},
        {4711, day, QTime(9, 0), QStringLiteral("C"), 600, 60},               // no Server row
    };
    // The 4711 row must be accepted even though no Server row has that ID.
    for (const QVariantList &row : rows)
        QVERIFY_THROWS_NO_EXCEPTION(c->drives.append(row));

    Query query(c->database);
    query.addLine(QStringLiteral("SELECT Server.Server, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, "
                                 "Laufwerke.Kapazitaet, Laufwerke.Frei"));
    query.addLine(QStringLiteral("FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID"));
    // SqlDateLiteral supplies the date in a form that both engines compare against the Datum
    // column. Zeit is a separate column, so the 23:59:59 row still matches.
    query.addLine(QStringLiteral("WHERE (((Laufwerke.Datum)=%1))").arg(tools::SqlDateLiteral(day)));
    // The ordering names the columns in lower case. Sorting by server and then drive gives alpha
    // C, alpha E, zeta C, zeta D, which is what the comparison below expects.
    query.addLine(QStringLiteral("order by server,datum,laufwerk"));
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QCOMPARE(query.recordCount(), 4);
    QStringList walked;
    while (query.next()) {
        QCOMPARE(SqlDialect::dateFromValue(query.value(QStringLiteral("Datum"))), day);
        walked.append(query.value(QStringLiteral("Server")).toString() + QLatin1Char(' ')
                      + query.value(QStringLiteral("Laufwerk")).toString() + QLatin1Char(' ')
                      + QString::number(query.intValue(QStringLiteral("Kapazitaet"))));
    }
    QCOMPARE(walked, (QStringList{"alpha C 500", "alpha E 200", "zeta C 400", "zeta D 300"}));

    // A date literal inside a quoted string reaches the engine as written.
    query.setLines({QStringLiteral("SELECT '#03/07/2008#' AS Text")});
    // The query is opened again after setLines, with no close in between.
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QVERIFY(query.first());
    // The alias is Text but it is read as "text", another case-insensitive lookup.
    QCOMPARE(query.value(QStringLiteral("text")).toString(), QStringLiteral("#03/07/2008#"));
}

void TestDatabaseOperations::failuresCarryTheEnginesMessage()
{
    OPEN_CONNECTION(fixture, c);
    Query query(c->database);
    // Nichts is not a column of Server. The message needs the fixed lead plus the engine's own
    // text naming the column.
    query.setLines({QStringLiteral("SELECT Nichts FROM Server")});
    QString message = TestDatabase::thrownMessage([&] { query.open(); });
    QVERIFY2(message.startsWith(QStringLiteral("Die Abfrage ist fehlgeschlagen: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("nichts"), Qt::CaseInsensitive), qPrintable(message));
    // A failed open leaves the query closed.
    QVERIFY(!query.isOpen());

    query.setLines({QStringLiteral("SELECT Server FROM Server")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QCOMPARE(query.recordCount(), 0);
    // On an empty result there is no current row, so value throws with "keiner Zeile".
    message = TestDatabase::thrownMessage([&] { query.value(QStringLiteral("Server")); });
    QVERIFY2(message.contains(QStringLiteral("keiner Zeile")), qPrintable(message));

    QVERIFY_THROWS_NO_EXCEPTION(c->server.append({QStringLiteral("rechner")}));
    // Opening again re-executes the query, so the row appended just above is now seen.
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QVERIFY(query.first());
    // ID exists in the table but not in the select list, so value throws and the message quotes
    // the name.
    message = TestDatabase::thrownMessage([&] { query.value(QStringLiteral("ID")); });
    QVERIFY2(message.contains(QStringLiteral("„ID“")), qPrintable(message));
    // Server holds text, so intValue throws with "keine ganze Zahl".
    message = TestDatabase::thrownMessage([&] { query.intValue(QStringLiteral("Server")); });
    QVERIFY2(message.contains(QStringLiteral("keine ganze Zahl")), qPrintable(message));
}

// On PostgreSQL a forward-only query receives its rows as the server makes them: a failure after the first
// rows ends the walk with an error, not as if the rows had run out, and the connection serves on.
void TestDatabaseOperations::forwardOnlyFailureAfterRowsThrows()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database db;
    db.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(db.open());
    // The function lives in pg_temp, so it belongs to this session only. It raises an exception
    // when x is 3, after rows 1 and 2 have been produced.
    QVERIFY_THROWS_NO_EXCEPTION(db.exec(QStringLiteral(
        "CREATE FUNCTION pg_temp.dritte(x integer) RETURNS integer LANGUAGE plpgsql AS $$ BEGIN "
        "IF x = 3 THEN RAISE EXCEPTION 'Zeile drei'; END IF; RETURN x; END $$")));
    Query query(db);
    query.setForwardOnly(true);
    query.setLines({QStringLiteral("SELECT pg_temp.dritte(x) AS q FROM generate_series(1, 5) AS x")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QVERIFY(query.next());
    QCOMPARE(query.intValue(QStringLiteral("q")), 1);
    QVERIFY(query.next());
    QCOMPARE(query.intValue(QStringLiteral("q")), 2);
    // The third next must throw with the query lead and the raised text, not return false as if
    // the rows had run out.
    const QString message = TestDatabase::thrownMessage([&] { query.next(); });
    QVERIFY2(message.startsWith(QStringLiteral("Die Abfrage ist fehlgeschlagen: ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Zeile drei")), qPrintable(message));
    query.close();

    // The same Query and Database are reused after the failure; a count of 5 shows that the
    // session still answers.
    query.setLines({QStringLiteral("SELECT count(*) AS n FROM generate_series(1, 5)")});
    QVERIFY_THROWS_NO_EXCEPTION(query.open());
    QVERIFY(query.next());
    QCOMPARE(query.intValue(QStringLiteral("n")), 5);
}

// A login that may only add rows to Laufwerke, as a recorder's role on a shared server, opens and appends.
void TestDatabaseOperations::appendOnlyTableOpens()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    // A random suffix keeps the role names of separate runs apart.
    const QString role = QStringLiteral("plattwart_append_%1").arg(QRandomGenerator::global()->generate());
    const QString password = QStringLiteral("nur-anfuegen");
    QString output;
    // The role gets INSERT on Laufwerke and no other grant on it.
    QVERIFY2(fixture.runCli(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'; GRANT INSERT ON Laufwerke TO %1")
                                .arg(role, password),
                            output),
             qPrintable(output));
    // The fixture's settings are kept, and only the login and password are replaced.
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    settings.setValue(QStringLiteral("User ID"), role);
    settings.setValue(QStringLiteral("Password"), password);
    {
        Database database;
        database.setConnectionString(settings.toString());
        Table drives(database, QStringLiteral("Laufwerke"), driveColumns);
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        // Opening the Table must succeed for a login that may only insert.
        QVERIFY_THROWS_NO_EXCEPTION(drives.open());
        QVERIFY_THROWS_NO_EXCEPTION(drives.append({1, QDate(2008, 3, 7), QTime(8, 15), QStringLiteral("C"), 1000, 400}));
    }
    QVERIFY2(fixture.runCli(QStringLiteral("SELECT count(*) FROM Laufwerke"), output), qPrintable(output));
    // The output only has to contain the digit 1 somewhere.
    QVERIFY2(output.contains(QLatin1Char('1')), qPrintable(output));
    QVERIFY2(fixture.runCli(QStringLiteral("REVOKE ALL ON Laufwerke FROM %1; DROP ROLE %1").arg(role), output),
             qPrintable(output));
}

void TestDatabaseOperations::tableLookupTellsTheCause_data()
{
    QTest::addColumn<QString>("setup");         // run by the superuser after the login has connected
    QTest::addColumn<QString>("expected");      // in the message, after the lead
    // The %1 in the setup is replaced by the role name before it is run.
    QTest::newRow("lost connection")
        << "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'"
        << "Die Verbindung zum Datenbankserver ist abgebrochen. Die Datenbank meldet: „";
    // This revokes rights on the public schema from all roles, so the new login loses USAGE on the
    // schema that holds Laufwerke.
    QTest::newRow("schema not usable")
        << "REVOKE ALL ON SCHEMA public FROM PUBLIC"
        << "Sie steht im Schema „public“, das diese Anmeldung nicht benutzen darf (es fehlt das Recht USAGE).";
}

// A table that cannot be looked up is not called missing when the cause is another one.
void TestDatabaseOperations::tableLookupTellsTheCause()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    const QString role = QStringLiteral("plattwart_lookup_%1").arg(QRandomGenerator::global()->generate());
    QString output;
    QVERIFY2(fixture.runCli(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'nachsehen'; GRANT INSERT ON Laufwerke TO %1")
                                .arg(role),
                            output),
             qPrintable(output));
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    settings.setValue(QStringLiteral("User ID"), role);
    settings.setValue(QStringLiteral("Password"), QStringLiteral("nachsehen"));
    QString message;
    {
        Database database;
        database.setConnectionString(settings.toString());
        Table drives(database, QStringLiteral("Laufwerke"), driveColumns);
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        // Setup runs only after the login has connected, so the Table lookup in the next step is
        // the first to meet the dropped session or the revoked schema. Setups without %1 run
        // unchanged.
        QVERIFY2(fixture.runCli(setup.contains(QLatin1String("%1")) ? setup.arg(role) : setup, output), qPrintable(output));
        message = TestDatabase::thrownMessage([&] { drives.open(); });
        QVERIFY(!drives.isOpen());
    }
    QVERIFY2(message.startsWith(QStringLiteral("Die Tabelle „Laufwerke“ kann nicht geöffnet werden: ")), qPrintable(message));
    QVERIFY2(message.contains(expected), qPrintable(message));
    // The message must not say that the table is missing from the database.
    QVERIFY2(!message.contains(QStringLiteral("fehlt in der Datenbank")), qPrintable(message));
    QVERIFY2(fixture.runCli(QStringLiteral("REVOKE ALL ON Laufwerke FROM %1; DROP ROLE %1").arg(role), output),
             qPrintable(output));
}

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestDatabaseOperations)
#include "tst_databaseoperations.moc"
