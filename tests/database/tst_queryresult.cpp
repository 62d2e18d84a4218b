/*
 * Runs each test against a fresh database from TestDatabase, on SQLite and on PostgreSQL unless a
 * row names one engine. Results are read through next/value/isNull, and for the forward-only cases
 * the test checks what the connection still allows afterwards: another exec, readRows, or a
 * statement after close. The last test opens its own PostgreSQL connection with extra settings
 * appended to the fixture's string and reads the same values through exec and readRows.
 */
#include "database.h"
#include "plattwarterror.h"
#include "queryresult.h"
#include "resultrow.h"
#include "testdatabase.h"

#include <QtTest>

// What Database::exec gives back: each engine's values in the types the callers read, forward-only results
// that are left halfway or outlive their connection, and values that the server's settings do not change.
class TestQueryResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueTypes_data();
    void valueTypes();
    void forwardOnlyLeftHalfwayFreesTheConnection_data() { TestDatabase::addEngineRows(); }
    void forwardOnlyLeftHalfwayFreesTheConnection();
    void forwardOnlyOutlivesClose_data() { TestDatabase::addEngineRows(); }
    void forwardOnlyOutlivesClose();
    void forwardOnlyRunsAtOnce_data() { TestDatabase::addEngineRows(); }
    void forwardOnlyRunsAtOnce();
    void serverSettingsLeaveValuesAlone_data();
    void serverSettingsLeaveValuesAlone();
};

namespace {

// A recursive query gives the rows 1 to 5 on both engines without needing a table.
const QString fiveRows =
    QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5) SELECT x FROM n");

// Reads from the current position to the end, so on a result already moved once it returns only
// the remaining values.
QList<int> walked(QueryResult &result)
{
    QList<int> values;
    while (result.next())
        values.append(result.value(0).toInt());
    return values;
}

} // namespace

void TestQueryResult::valueTypes_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");          // QMetaType id
    QTest::addColumn<QVariant>("expected"); // null: the value is NULL

    const Database::Engine sqlite = Database::Engine::SQLite;
    // 4294967296 is 2^32, beyond int, so it must arrive as LongLong.
    QTest::newRow("sqlite integer") << sqlite << "SELECT 4294967296" << int(QMetaType::LongLong) << QVariant(4294967296LL);
    QTest::newRow("sqlite real") << sqlite << "SELECT 1.5" << int(QMetaType::Double) << QVariant(1.5);
    QTest::newRow("sqlite text") << sqlite << "SELECT 'Büro „Süd“'" << int(QMetaType::QString)
                                 << QVariant(QStringLiteral("Büro „Süd“"));
    QTest::newRow("sqlite empty text") << sqlite << "SELECT ''" << int(QMetaType::QString) << QVariant(QStringLiteral(""));
    // The #…# date literal is accepted by both engines; SQLite gives back the stored ISO text, not
    // a QDate.
    QTest::newRow("sqlite date as stored") << sqlite << "SELECT #03/07/2008#" << int(QMetaType::QString)
                                           << QVariant(QStringLiteral("2008-03-07"));
    // SQLite reports an untyped NULL as a null QString.
    QTest::newRow("sqlite NULL") << sqlite << "SELECT NULL" << int(QMetaType::QString) << QVariant();

    const Database::Engine postgres = Database::Engine::PostgreSQL;
    QTest::newRow("postgresql integer") << postgres << "SELECT 42" << int(QMetaType::Int) << QVariant(42);
    // smallint widens to Int.
    QTest::newRow("postgresql smallint") << postgres << "SELECT 7::smallint" << int(QMetaType::Int) << QVariant(7);
    QTest::newRow("postgresql bigint") << postgres << "SELECT 4294967296::bigint" << int(QMetaType::LongLong)
                                       << QVariant(4294967296LL);
    // A numeric literal arrives as Double, not as text.
    QTest::newRow("postgresql numeric") << postgres << "SELECT 1.5" << int(QMetaType::Double) << QVariant(1.5);
    QTest::newRow("postgresql double") << postgres << "SELECT 0.25::float8" << int(QMetaType::Double) << QVariant(0.25);
    QTest::newRow("postgresql bool") << postgres << "SELECT true" << int(QMetaType::Bool) << QVariant(true);
    QTest::newRow("postgresql date") << postgres << "SELECT #03/07/2008#" << int(QMetaType::QDate)
                                     << QVariant(QDate(2008, 3, 7));
    QTest::newRow("postgresql time") << postgres << "SELECT TIME '13:05:09'" << int(QMetaType::QTime)
                                     << QVariant(QTime(13, 5, 9));
    QTest::newRow("postgresql text") << postgres << "SELECT 'Büro „Süd“'" << int(QMetaType::QString)
                                     << QVariant(QStringLiteral("Büro „Süd“"));
    QTest::newRow("postgresql empty text") << postgres << "SELECT ''" << int(QMetaType::QString)
                                           << QVariant(QStringLiteral(""));
    // A typed NULL keeps its type id, here LongLong.
    QTest::newRow("postgresql NULL bigint") << postgres << "SELECT NULL::bigint" << int(QMetaType::LongLong) << QVariant();
}

void TestQueryResult::valueTypes()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    // Each row is checked in both modes, so scrollable and forward-only results must agree on
    // types.
    for (const Database::Rows rows : {Database::Rows::Scrollable, Database::Rows::ForwardOnly}) {
        QueryResult result;
        QVERIFY_THROWS_NO_EXCEPTION(result = database.exec(sql, {}, {}, rows));
        QVERIFY(result.next());
        const QVariant value = result.value(0);
        QCOMPARE(value.typeId(), type);
        // The type id is checked even for NULL; isNull must match whether expected is null.
        QCOMPARE(result.isNull(0), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(value, expected);
        // Each statement yields exactly one row.
        QVERIFY(!result.next());
    }
}

// A forward-only read that is given up after two rows leaves the connection to the next statement.
void TestQueryResult::forwardOnlyLeftHalfwayFreesTheConnection()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    {
        QueryResult result;
        QVERIFY_THROWS_NO_EXCEPTION(result = database.exec(fiveRows, {}, {}, Database::Rows::ForwardOnly));
        // A forward-only result reports -1 for its size, whereas the scrollable one at the next
        // exec reports 5.
        QCOMPARE(result.size(), -1);
        QVERIFY(result.next());
        QVERIFY(result.next());
        QCOMPARE(result.value(0).toInt(), 2);
    }
    QueryResult again;
    QVERIFY_THROWS_NO_EXCEPTION(again = database.exec(fiveRows));
    QCOMPARE(again.size(), 5);
    QCOMPARE(walked(again), (QList<int>{1, 2, 3, 4, 5}));
    // first() rewinds a scrollable result after it was read to the end.
    QVERIFY(again.first());
    QCOMPARE(again.value(0).toInt(), 1);

    // Finished halfway, too.
    QVERIFY_THROWS_NO_EXCEPTION(again = database.exec(fiveRows, {}, {}, Database::Rows::ForwardOnly));
    QVERIFY(again.next());
    // finish() ends the forward-only read; next() then returns false, and readRows gets all five
    // rows afterwards.
    again.finish();
    QVERIFY(!again.next());
    int rows = 0;
    QVERIFY_THROWS_NO_EXCEPTION(database.readRows(fiveRows, {}, [&rows](const ResultRow &) { ++rows; }));
    QCOMPARE(rows, 5);
}

// A forward-only result that is still read when its Database closes keeps the engine's connection until it
// ends, rather than reading from a closed one.
void TestQueryResult::forwardOnlyOutlivesClose()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    QueryResult result;
    QVERIFY_THROWS_NO_EXCEPTION(result = database.exec(fiveRows, {}, {}, Database::Rows::ForwardOnly));
    QVERIFY(result.next());
    // Closed while the result has read only its first row.
    database.close();
    QVERIFY(!database.isOpen());
    QList<int> rest;
    QVERIFY_THROWS_NO_EXCEPTION(rest = walked(result));
    // The remaining rows 2 to 5 still come out after close.
    QCOMPARE(rest, (QList<int>{2, 3, 4, 5}));
    // The closed Database itself refuses new statements with a "nicht geöffnet" message.
    const QString message = TestDatabase::thrownMessage([&] { database.exec(fiveRows); });
    QVERIFY2(message.contains(QStringLiteral("nicht geöffnet")), qPrintable(message));
}

// A forward-only statement runs when it is run, not at its first row: an insert whose result nobody reads is
// stored, and a failure is thrown at once.
void TestQueryResult::forwardOnlyRunsAtOnce()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    // The result is dropped unread; the count that follows shows that the insert ran anyway.
    QVERIFY_THROWS_NO_EXCEPTION(database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES ('eins')"), {}, {},
                                              Database::Rows::ForwardOnly));
    QueryResult count;
    QVERIFY_THROWS_NO_EXCEPTION(count = database.exec(QStringLiteral("SELECT count(*) FROM Server")));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    // The same name inserted a second time must fail inside exec itself.
    const QString message = TestDatabase::thrownMessage([&] {
        database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES ('eins')"), {}, {}, Database::Rows::ForwardOnly);
    });
    QVERIFY2(!message.isNull(), "a duplicate machine was not refused when run");
}

void TestQueryResult::serverSettingsLeaveValuesAlone_data()
{
    QTest::addColumn<QString>("setting");     // appended to the fixture's connection string
    // Options passes "-c datestyle=German" to the server as a session setting at connect time.
    QTest::newRow("German DateStyle") << "Options=-c datestyle=German";
    QTest::newRow("Latin-1 client encoding") << "Client Encoding=LATIN1";
}

// Dates, times and texts read the same whatever the connection string sets for the session: the session
// writes dates in ISO form and texts in UTF-8 (on a server whose databases are SQL_ASCII no text is
// converted, so the encoding shows in the session's setting alone).
void TestQueryResult::serverSettingsLeaveValuesAlone()
{
    QFETCH(QString, setting);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database database;
    // Appended after ';' as one more key of the connection string.
    database.setConnectionString(fixture.connectionString() + QLatin1Char(';') + setting);
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    QueryResult session;
    QVERIFY_THROWS_NO_EXCEPTION(session = database.exec(
                           QStringLiteral("SELECT current_setting('DateStyle'), current_setting('client_encoding')")));
    QVERIFY(session.next());
    // Despite the German DateStyle and LATIN1 given, the session must report ISO and UTF8.
    QVERIFY2(session.value(0).toString().startsWith(QLatin1String("ISO")), qPrintable(session.value(0).toString()));
    QCOMPARE(session.value(1).toString(), QStringLiteral("UTF8"));
    // The '?' is bound to text, so the non-ASCII characters and the euro sign travel as a
    // parameter.
    const QString sql = QStringLiteral("SELECT #03/07/2008#, TIME '23:59:58', CAST(? AS text)");
    const QString text = QStringLiteral("Büro „Süd“ €");
    QueryResult result;
    QVERIFY_THROWS_NO_EXCEPTION(result = database.exec(sql, {text}));
    QVERIFY(result.next());
    QCOMPARE(result.value(0), QVariant(QDate(2008, 3, 7)));
    QCOMPARE(result.value(1), QVariant(QTime(23, 59, 58)));
    QCOMPARE(result.value(2).toString(), text);
    QStringList read;
    // readRows reads the same three columns through ResultRow's typed getters instead of
    // QVariants.
    QVERIFY_THROWS_NO_EXCEPTION(database.readRows(sql, {text}, [&read](const ResultRow &row) {
        read = {row.date(0).toString(Qt::ISODate), row.time(1).toString(Qt::ISODate), row.text(2)};
    }));
    QCOMPARE(read, (QStringList{QStringLiteral("2008-03-07"), QStringLiteral("23:59:58"), text}));
}

QTEST_GUILESS_MAIN(TestQueryResult)
#include "tst_queryresult.moc"
