/*
 * Checks Database::readRows, which calls a function once per row with a ResultRow, against
 * Database::exec on the same SQL and engine. Recordings writes one Server row and four Laufwerke
 * rows through Table, and OPEN_RECORDINGS builds a fresh copy for each test from the `engine`
 * variable in scope. Both read paths render each row as '|'-joined text with "NULL" for nulls, so
 * one expected list serves both. The failure tests check the message's start and a fragment, then
 * check that the connection still works, including while a forward-only Query on PostgreSQL is
 * half read.
 */
#include "database.h"
#include "plattwarterror.h"
#include "query.h"
#include "resultrow.h"
#include "table.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>

// Database::readRows reads the rows through the engine's own library without a QVariant per value: the same
// rows and values as Database::exec on both engines, and the same failures.
class TestReadRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameValuesAsExec_data() { TestDatabase::addEngineRows(); }
    void sameValuesAsExec();
    void failuresThrowDatabaseError_data();
    void failuresThrowDatabaseError();
    void rowsOfAnotherQueryAreNotDropped();
};

namespace {

const QString failureLead = QStringLiteral("Die Abfrage ist fehlgeschlagen");

// The drive rows of one machine whose name has umlauts, with every nullable field empty once.
struct Recordings
{
    explicit Recordings(const TestDatabase &fixture)
    {
        database.setConnectionString(fixture.connectionString());
        // The database must be open before the tables are opened on it.
        database.open();
        server.open();
        drives.open();
        // appendReturningId gives back the new row's ID column, which every drive row then uses as
        // ServerID.
        const int id = server.appendReturningId({QStringLiteral("Büro-Rechner „Süd“")}, QStringLiteral("ID"));
        // 2147483647, the largest int, and -5 test the integer range; the second row leaves
        // Laufwerk, Kapazitaet and Frei NULL.
        const QList<QVariantList> rows = {
            {id, QDate(2008, 3, 7), QTime(8, 15, 30), QStringLiteral("C"), 2147483647, 0},
            {id, QDate(2008, 3, 7), QTime(8, 15, 31), QVariant(), QVariant(), QVariant()},
            {id, QDate(2008, 3, 8), QTime(23, 59, 59), QStringLiteral("D"), -5, 120443},
            {id, QDate(2008, 3, 9), QTime(0, 0), QStringLiteral("E"), 1, 1},    // after the range asked for
        };
        for (const QVariantList &row : rows)
            drives.append(row);
    }

    // Declared before server and drives, which take it by reference: members are built in
    // declaration order, so it exists before the tables are.
    Database database;
    Table server{database, QStringLiteral("Server"), {QStringLiteral("Server")}};
    Table drives{database, QStringLiteral("Laufwerke"),
                 {QStringLiteral("ServerID"), QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Laufwerk"),
                  QStringLiteral("Kapazitaet"), QStringLiteral("Frei")}};
};

// A row's values as one line, NULL written as "NULL"; dates and times as ISO text.
QString rowText(const QStringList &values)
{
    return values.join(QLatin1Char('|'));
}

QString nullOr(bool isNull, const QString &text)
{
    // Callers pass the value's text as well, which is ignored when isNull is true.
    return isNull ? QStringLiteral("NULL") : text;
}

QString integerText(const std::optional<qint64> &number)
{
    // An empty optional, meaning NULL or not an integer, becomes "NULL".
    return number ? QString::number(*number) : QStringLiteral("NULL");
}

} // namespace

// A fresh database of the engine in `engine` with Recordings on it, declared in the test. A macro, as it declares
// in the test and must end it where the database cannot be made.
#define OPEN_RECORDINGS(fixture, recordings)                                       \
    TestDatabase fixture(engine);                                                  \
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);                                      \
    std::unique_ptr<Recordings> recordings;                                        \
    QVERIFY_THROWS_NO_EXCEPTION(recordings = std::make_unique<Recordings>(fixture))

void TestReadRows::sameValuesAsExec()
{
    QFETCH(Database::Engine, engine);
    // The macro reads `engine`, fetched on the line above.
    OPEN_RECORDINGS(fixture, r);
    // A bound value, a date literal, and a '?' in quoted text that is no placeholder.
    const QString sql = QStringLiteral(
        "SELECT Server.Server, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, Laufwerke.Kapazitaet, Laufwerke.Frei\n"
        "FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID\n"
        "WHERE Laufwerke.Datum >= ? AND Laufwerke.Datum <= #03/08/2008# AND Server.Server <> 'wer?'\n"
        "ORDER BY Laufwerke.Datum, Laufwerke.Zeit");
    // Binds the lower bound, 7 March; with the upper bound of 8 March, three of the four rows
    // match.
    const QVariantList values = {QDate(2008, 3, 7)};

    QStringList fromExec;
    QVERIFY_THROWS_NO_EXCEPTION({
        QueryResult query = r->database.exec(sql, values);
        while (query.next()) {
            // Mirrors ResultRow::integer's optional: NULL, or a value that does not convert,
            // becomes nullopt.
            const auto integer = [&](int column) {
                bool ok = false;
                const qint64 number = query.value(column).toLongLong(&ok);
                return query.isNull(column) || !ok ? std::nullopt : std::optional<qint64>(number);
            };
            fromExec.append(rowText({
                nullOr(query.isNull(0), query.value(0).toString()),
                SqlDialect::dateFromValue(query.value(1)).toString(Qt::ISODate),
                SqlDialect::timeFromValue(query.value(2)).toString(Qt::ISODate),
                nullOr(query.isNull(3), query.value(3).toString()),
                integerText(integer(4)),
                integerText(integer(5)),
            }));
        }
    });

    QStringList fromEngine;
    QVERIFY_THROWS_NO_EXCEPTION(r->database.readRows(sql, values, [&](const ResultRow &row) {
        fromEngine.append(rowText({
            nullOr(row.isNull(0), row.text(0)),
            row.date(1).toString(Qt::ISODate),
            row.time(2).toString(Qt::ISODate),
            nullOr(row.isNull(3), row.text(3)),
            integerText(row.integer(4)),
            integerText(row.integer(5)),
        }));
    }));

    // Ordered by Datum and Zeit; the 9 March row falls outside the range.
    const QStringList expected = {
        QStringLiteral("Büro-Rechner „Süd“|2008-03-07|08:15:30|C|2147483647|0"),
        QStringLiteral("Büro-Rechner „Süd“|2008-03-07|08:15:31|NULL|NULL|NULL"),
        QStringLiteral("Büro-Rechner „Süd“|2008-03-08|23:59:59|D|-5|120443"),
    };
    QCOMPARE(fromExec, expected);
    QCOMPARE(fromEngine, expected);
}

void TestReadRows::failuresThrowDatabaseError_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("messagePart");
    // One placeholder, so a row with no values leaves it unbound.
    const QString select = QStringLiteral("SELECT Server FROM Server WHERE ID > ?");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const char *name = TestDatabase::engineName(engine);
        QTest::addRow("%s missing table", name)
            << engine << QStringLiteral("SELECT Server FROM Fehlt") << QVariantList() << 0 << QStringLiteral("fehlt");
        QTest::addRow("%s unknown column", name)
            << engine << QStringLiteral("SELECT Nichts FROM Server") << QVariantList() << 0 << QStringLiteral("nichts");
        // An empty messagePart matches any text, so only the lead is checked.
        QTest::addRow("%s value missing", name)
            << engine << select << QVariantList() << 0 << QString();
        // Column 1 of a one-column result: this failure comes from row.text in the callback, and
        // its message starts with "Die Spalte" instead of the lead.
        QTest::addRow("%s column beyond the result", name)
            << engine << select << QVariantList{0} << 1 << QStringLiteral("Spalte 1");
    }
    // Neither engine runs the first statement alone and drops the rest.
    const QString twoStatements = QStringLiteral("SELECT Server FROM Server; DELETE FROM Server");
    QTest::newRow("sqlite two statements") << Database::Engine::SQLite << twoStatements << QVariantList() << 0
                                           << QStringLiteral("mehr als eine Anweisung");
    // PostgreSQL's own message text passes through, so this fragment is in English.
    QTest::newRow("postgresql two statements") << Database::Engine::PostgreSQL << twoStatements << QVariantList() << 0
                                               << QStringLiteral("multiple commands");
}

void TestReadRows::failuresThrowDatabaseError()
{
    QFETCH(Database::Engine, engine);
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, column);
    QFETCH(QString, messagePart);
    OPEN_RECORDINGS(fixture, r);
    bool thrown = false;
    QString message;
    int rows = 0;
    try {
        r->database.readRows(sql, values, [&](const ResultRow &row) {
            ++rows;
            // The value is read only so that a bad column throws from inside the callback.
            row.text(column);
        }, failureLead);
    } catch (const DatabaseError &error) {
        thrown = true;
        message = error.message();
    }
    QVERIFY2(thrown, "no DatabaseError");
    QVERIFY2(message.startsWith(column == 0 ? failureLead + QStringLiteral(": ") : QStringLiteral("Die Spalte")),
             qPrintable(message));
    QVERIFY2(message.contains(messagePart, Qt::CaseInsensitive), qPrintable(message));
    // Server has one row, so at most one callback can run before the failure.
    QVERIFY(rows <= 1);

    // The connection goes on working.
    rows = 0;
    // A plain statement on the same Database still returns the single Server row.
    QVERIFY_THROWS_NO_EXCEPTION(r->database.readRows(QStringLiteral("SELECT Server FROM Server"), {}, [&](const ResultRow &) {
        ++rows;
    }));
    QCOMPARE(rows, 1);
}

// libpq would silently drop the rows that a forward-only query on the same connection has not read yet.
void TestReadRows::rowsOfAnotherQueryAreNotDropped()
{
    // Named `engine` because OPEN_RECORDINGS reads that name.
    const Database::Engine engine = Database::Engine::PostgreSQL;
    OPEN_RECORDINGS(fixture, r);
    Query reading(r->database);
    reading.setForwardOnly(true);
    reading.setLines({QStringLiteral("SELECT Laufwerk FROM Laufwerke ORDER BY Zeit")});
    QVERIFY_THROWS_NO_EXCEPTION(reading.open());
    // One of the four Laufwerke rows read, three left pending on the connection.
    QVERIFY(reading.next());
    const auto countRows = [&] {
        int rows = 0;
        r->database.readRows(QStringLiteral("SELECT ID FROM Server"), {}, [&](const ResultRow &) { ++rows; });
        return rows;
    };
    // readRows must refuse with a message about another query, not run and lose the pending rows.
    const QString message = TestDatabase::thrownMessage(countRows);
    QVERIFY2(message.contains(QStringLiteral("andere Abfrage")), qPrintable(message));
    int rest = 0;
    while (reading.next())
        ++rest;
    // All three pending rows are still delivered after the refusal.
    QCOMPARE(rest, 3);

    // Closing the query frees the connection, so the same readRows now runs and counts the one
    // Server row.
    reading.close();
    int rows = 0;
    QVERIFY_THROWS_NO_EXCEPTION(rows = countRows());
    QCOMPARE(rows, 1);
}

QTEST_GUILESS_MAIN(TestReadRows)
#include "tst_readrows.moc"
