#include "database.h"
#include "fleetjudge.h"
#include "overviewfleet.h"
#include "overviewquery.h"
#include "recordings.h"
#include "schemastate.h"
#include "testdatabase.h"
#include "thresholds.h"
#include "transaction.h"

#include <QProcess>
#include <QTest>

#include <thread>
#include <vector>

// The drive table Laufwerksstand, kept by the database from Laufwerke: after whatever happens to
// Laufwerke it holds what a rebuild from it holds, and the overview reads the same rows from it as from
// Laufwerke alone.
class TestDriveTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesAfterConcurrentRecordings_data() { TestDatabase::addEngineRows(); }
    void agreesAfterConcurrentRecordings();
    void agreesAfterAKilledRun_data() { TestDatabase::addEngineRows(); }
    void agreesAfterAKilledRun();
    void agreesAfterTheAdministratorsChanges_data() { TestDatabase::addEngineRows(); }
    void agreesAfterTheAdministratorsChanges();
    void overviewAsWithoutIt_data();
    void overviewAsWithoutIt();
    void upgradesAnEarlierDatabase_data();
    void upgradesAnEarlierDatabase();
    void upgradeWhileRecording_data() { TestDatabase::addEngineRows(); }
    void upgradeWhileRecording();
    void volumeAbove2Petabytes_data() { TestDatabase::addEngineRows(); }
    void volumeAbove2Petabytes();
};

namespace {

const QString rowsOf = QStringLiteral(
    "SELECT ServerID, Laufwerk, Datum, Zeit, Kapazitaet, Frei, Tage FROM %1 ORDER BY ServerID, Laufwerk");

// The drive table's rows as the engine's tool shows them.
QString stored(const TestDatabase &fixture)
{
    QString output;
    if (!fixture.runCli(rowsOf.arg(QStringLiteral("Laufwerksstand")), output))
        qWarning("%s", qPrintable(output));
    return output;
}

// The rows a rebuild from Laufwerke gives.
QString rebuilt(const TestDatabase &fixture)
{
    QString output;
    if (!fixture.runCli(rowsOf.arg(QStringLiteral("Laufwerksstand_Berechnet")), output))
        qWarning("%s", qPrintable(output));
    return output;
}

// One recording run of a machine: its drives in one transaction, as the recorder writes them.
void recordRun(Database &database, const QString &machine, const QDate &day, const QTime &time, int seed)
{
    Recordings recordings(database);
    recordings.machine(machine);
    Transaction transaction(database);
    for (const QString &letter : {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")})
        recordings.add(machine, letter, day, time, 100000, 50000 - seed);
    transaction.commit();
}

// The overview's rows as text, in their order: everything it shows.
QStringList overviewText(Database &database, const QDate &day, OverviewQuery::Path path)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QStringList lines;
    for (const OverviewRow &row : FleetJudge(Thresholds()).judge(OverviewQuery(database, path).run(day), day)) {
        const DayRow &l = row.latest;
        lines.append(QStringList{l.server, l.letter, l.day.toString(Qt::ISODate), l.time.toString(Qt::ISODate),
                                 QString::number(l.capacityMb.value_or(-1)), QString::number(l.freeMb.value_or(-1)),
                                 QString::number(l.freePercent.value_or(-1)), row.trendText(german), row.fullOnText(),
                                 row.forecast.text(german), row.forecast.basisText(german),
                                 Thresholds::statusText(row.status)}
                         .join(QLatin1Char('|')));
    }
    return lines;
}

} // namespace

void TestDriveTable::agreesAfterConcurrentRecordings()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    // Four recorders of two machines write the same drives at once, day after day.
    {
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        Recordings recordings(database);
        QVERIFY_THROWS_NO_EXCEPTION({
            recordings.machine(QStringLiteral("pc0"));
            recordings.machine(QStringLiteral("pc1"));
        });
    }
    std::vector<std::thread> recorders;
    std::vector<QString> failures(4);
    for (int r = 0; r < 4; ++r) {
        recorders.emplace_back([&fixture, &failures, r] {
            failures[size_t(r)] = TestDatabase::thrownMessage([&] {
                Database database;
                database.setConnectionString(fixture.connectionString());
                database.open();
                for (int day = 0; day < 20; ++day)
                    recordRun(database, QStringLiteral("pc%1").arg(r % 2), QDate(2024, 6, 1).addDays(day),
                              QTime(6, r), r * 100 + day);
            });
        });
    }
    for (std::thread &recorder : recorders)
        recorder.join();
    for (const QString &failure : failures)
        QVERIFY2(failure.isNull(), qPrintable(failure));
    QCOMPARE(stored(fixture).count(QLatin1Char('\n')) + 1, 6);
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

// A run ended in the middle of its transaction leaves neither its rows nor their trace.
void TestDriveTable::agreesAfterAKilledRun()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(recordRun(db, QStringLiteral("pc1"), QDate(2024, 6, 1), QTime(6, 0), 0));
    const QString before = stored(fixture);

    QProcess run;
    const QString insert = QStringLiteral("BEGIN; INSERT INTO Laufwerke VALUES (1, '2024-06-02', '06:00:00', 'C', 100000, 1);"
                                          " INSERT INTO Laufwerke VALUES (1, '2024-06-02', '06:00:00', 'F', 1, 1);"
                                          " SELECT 'mitten';\n");
    if (engine == Database::Engine::SQLite)
        run.start(QStringLiteral("sqlite3"), {fixture.sqliteFile()});
    else
        run.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-d"), fixture.connectionString()
                                           .section(QStringLiteral("Database="), 1).section(QLatin1Char(';'), 0, 0),
                                           QStringLiteral("-h"), qEnvironmentVariable("PLATTWART_TEST_PG_SOCKET_DIR"),
                                           QStringLiteral("-p"), qEnvironmentVariable("PLATTWART_TEST_PG_PORT"),
                                           QStringLiteral("-U"), QStringLiteral("postgres")});
    QVERIFY(run.waitForStarted());
    run.write(insert.toUtf8());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += run.readAllStandardOutput()).contains("mitten") || run.state() != QProcess::Running,
                             20000);
    QCOMPARE(run.state(), QProcess::Running);
    run.kill();
    QVERIFY(run.waitForFinished());

    QVERIFY_THROWS_NO_EXCEPTION(recordRun(db, QStringLiteral("pc1"), QDate(2024, 6, 3), QTime(6, 0), 5));
    QVERIFY(stored(fixture) != before);
    QVERIFY2(!stored(fixture).contains(QLatin1String("|F|")), qPrintable(stored(fixture)));
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

// The administrator deletes old rows, a whole drive, the latest day, and changes rows by hand.
void TestDriveTable::agreesAfterTheAdministratorsChanges()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.addDaily("pc1", "C", QDate(2024, 1, 1), QDate(2024, 6, 30), 100000, 90000, -100);
        recordings.addDaily("pc1", "D", QDate(2024, 6, 1), QDate(2024, 6, 30), 1000, 900, -1);
        recordings.addDaily("pc2", "C", QDate(2024, 6, 1), QDate(2024, 6, 30), 1000, 900, -2);
        recordings.add("pc2", "C", QDate(2024, 6, 30), QTime(9, 0), std::nullopt, std::nullopt);
    });
    QCOMPARE(stored(fixture), rebuilt(fixture));
    const QStringList changes = {
        QStringLiteral("DELETE FROM Laufwerke WHERE Datum < '2024-04-01'"),
        QStringLiteral("DELETE FROM Laufwerke WHERE Datum = '2024-06-30' AND Laufwerk = 'C'"),
        QStringLiteral("UPDATE Laufwerke SET Frei = Frei + 1 WHERE Datum = '2024-06-20'"),
        QStringLiteral("UPDATE Laufwerke SET Laufwerk = 'E' WHERE Laufwerk = 'D' AND Datum > '2024-06-25'"),
        QStringLiteral("DELETE FROM Laufwerke WHERE ServerID = 2"),
        QStringLiteral("DELETE FROM Laufwerke WHERE Laufwerk = 'D'"),
    };
    for (const QString &change : changes) {
        QString output;
        QVERIFY2(fixture.runCli(change, output), qPrintable(output));
        QCOMPARE(stored(fixture), rebuilt(fixture));
    }
    // pc2 and pc1:D are gone with their rows; pc1:C's latest day is now the 29th.
    const QStringList rows = stored(fixture).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows[0].startsWith(QLatin1String("1|C|2024-06-29|")), qPrintable(rows[0]));
    QVERIFY2(rows[1].startsWith(QLatin1String("1|E|2024-06-30|")), qPrintable(rows[1]));
    // Emptied at once (SQLite has no TRUNCATE; its DELETE without WHERE takes the row trigger).
    QString output;
    const QString empty = engine == Database::Engine::SQLite ? QStringLiteral("DELETE FROM Laufwerke")
                                                             : QStringLiteral("TRUNCATE Laufwerke");
    QVERIFY2(fixture.runCli(empty, output), qPrintable(output));
    QCOMPARE(stored(fixture), QString());
}

void TestDriveTable::overviewAsWithoutIt_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<int>("daysAfter");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        // Days before: drives recorded later within the short window after the day (their kept days hold
        // its window), just at its end, and beyond it (read from Laufwerke).
        for (const int days : {0, -3, -12, -44, -45, -46, -50, -100, 20, 60, 200}) {
            QTest::addRow("%s, %+d days", TestDatabase::engineName(engine), days) << engine << days;
        }
    }
}

// The same rows, order and figures, as of the fleet's day, of days before (some drives recorded later, their
// windows from the drive table's days or from Laufwerke) and of days after (windows reaching past the drives'
// latest days).
void TestDriveTable::overviewAsWithoutIt()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QFETCH(int, daysAfter);
    const QDate r = overviewfleet::referenceDay;
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        overviewfleet::add(db);
        // Purged every 30 days; NULL values; a capacity that changes back and forth; two machines' letters alike.
        for (int cycle = 0; cycle < 4; ++cycle)
            recordings.addDaily("zeta", "C", r.addDays(-119 + 30 * cycle), r.addDays(-90 + 30 * cycle), 100000,
                                90000 - 5000 * cycle, -1000);
        recordings.add("zeta", "D", r.addDays(-2), QTime(6, 0), std::nullopt, 100);
        recordings.add("zeta", "D", r.addDays(-1), QTime(6, 0), 1000, std::nullopt);
        recordings.add("zeta", "D", r, QTime(6, 0), std::nullopt, std::nullopt);
        recordings.addDaily("eta", "C", r.addDays(-60), r.addDays(-31), 1000, 900, -5);
        recordings.addDaily("eta", "C", r.addDays(-30), r.addDays(-1), 2000, 1800, -5);
        recordings.addDaily("eta", "C", r, r.addDays(3), 1000, 700, -5);
        // Days of more than one recording: a later one, and one at the same time with less free space.
        recordings.addDaily("theta", "C", r.addDays(-20), r, 1000, 900, -5);
        recordings.add("theta", "C", r.addDays(-3), QTime(23, 0), 1000, 500);
        recordings.add("theta", "C", r.addDays(-12), QTime(6, 0), 1000, 100);
        // Recorded after some of the days but not on them: its latest recording before them counts.
        recordings.addDaily("theta", "D", r.addDays(-30), r.addDays(-5), 1000, 900, -3);
        recordings.add("theta", "D", r.addDays(-5), QTime(18, 0), 1000, 700);
        recordings.add("theta", "D", r, QTime(6, 0), 1000, 600);
    });
    const QDate day = r.addDays(daysAfter);
    QStringList fast;
    QStringList slow;
    QVERIFY_THROWS_NO_EXCEPTION(fast = overviewText(db, day, OverviewQuery::Path::Fastest));
    QVERIFY_THROWS_NO_EXCEPTION(slow = overviewText(db, day, OverviewQuery::Path::Laufwerke));
    QVERIFY(!slow.isEmpty());
    QCOMPARE(fast, slow);
}

void TestDriveTable::upgradesAnEarlierDatabase_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<TestDatabase::Schema>("schema");
    QTest::addColumn<bool>("historyIndex");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const char *name = TestDatabase::engineName(engine);
        QTest::addRow("%s", name) << engine << TestDatabase::Schema::Earlier << true;
        QTest::addRow("%s without the history index", name) << engine << TestDatabase::Schema::Earlier << false;
        // A database of the release that brought the drive table: its triggers and views are replaced.
        QTest::addRow("%s, version 2", name) << engine << TestDatabase::Schema::Version2 << true;
    }
}

// An earlier database is read the slower way with a hint until upgraded, one of version 2 through its drive
// table; after the script the drive table holds what the current views compute; running the script again changes
// nothing.
void TestDriveTable::upgradesAnEarlierDatabase()
{
    QFETCH(Database::Engine, engine);
    QFETCH(TestDatabase::Schema, schema);
    QFETCH(bool, historyIndex);
    TestDatabase fixture(engine, schema);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    if (!historyIndex)
        QVERIFY2(fixture.runCli(QStringLiteral("DROP INDEX Laufwerke_ServerID_Laufwerk_Datum"), output), qPrintable(output));
    Database db;
    db.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(db.open());
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    const QDate day = overviewfleet::referenceDay;

    OverviewQuery earlier(db);
    QStringList before;
    QVERIFY_THROWS_NO_EXCEPTION(before = overviewText(db, day, OverviewQuery::Path::Fastest));
    QVERIFY_THROWS_NO_EXCEPTION(earlier.run(day));
    const QString script = engine == Database::Engine::SQLite ? QStringLiteral("schema/sqlite.sql")
                                                              : QStringLiteral("schema/postgresql.sql");
    if (schema == TestDatabase::Schema::Earlier)
        QVERIFY2(earlier.upgradeHint().contains(script), qPrintable(earlier.upgradeHint()));
    else
        QVERIFY2(earlier.upgradeHint().isEmpty(), qPrintable(earlier.upgradeHint()));

    const QString dump = engine == Database::Engine::SQLite
        ? QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name; SELECT * FROM Schemaversion")
        : QStringLiteral("SELECT table_name, column_name, data_type FROM information_schema.columns"
                         " WHERE table_schema = 'public' ORDER BY 1, 2");
    const QString rowsBefore = schema == TestDatabase::Schema::Version2 ? stored(fixture) : QString();
    const QString countRecordings = QStringLiteral("SELECT count(*) FROM Laufwerke");
    QString recordingsBefore;
    QVERIFY2(fixture.runCli(countRecordings, recordingsBefore), qPrintable(recordingsBefore));
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(engine), output), qPrintable(output));
    QString recordingsAfter;
    QVERIFY2(fixture.runCli(countRecordings, recordingsAfter), qPrintable(recordingsAfter));
    QCOMPARE(recordingsAfter, recordingsBefore);
    if (schema == TestDatabase::Schema::Version2)
        QCOMPARE(stored(fixture), rowsBefore);
    QString schemaAfterFirst;
    QVERIFY(fixture.runCli(dump, schemaAfterFirst));
    const QString rowsAfterFirst = stored(fixture);
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(engine), output), qPrintable(output));
    QString schemaAfterSecond;
    QVERIFY(fixture.runCli(dump, schemaAfterSecond));
    QCOMPARE(schemaAfterSecond, schemaAfterFirst);
    QCOMPARE(stored(fixture), rowsAfterFirst);
    QCOMPARE(stored(fixture), rebuilt(fixture));

    OverviewQuery upgraded(db);
    QVERIFY_THROWS_NO_EXCEPTION(upgraded.run(day));
    QVERIFY2(upgraded.upgradeHint().isEmpty(), qPrintable(upgraded.upgradeHint()));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(overviewText(db, day, OverviewQuery::Path::Fastest), before));
    // New recordings reach the table.
    QVERIFY_THROWS_NO_EXCEPTION(recordRun(db, QStringLiteral("neu"), day, QTime(7, 0), 0));
    QCOMPARE(stored(fixture), rebuilt(fixture));
    QCOMPARE(stored(fixture).count(QLatin1Char('\n')) + 1, 10);
    // A recorder of the earlier kind keeps recording: six values by position, and no file counts.
    const QString sixValues = QStringLiteral("INSERT INTO Laufwerke VALUES (1, '%1', '08:00:00', 'Q', 1000, 400)")
                                  .arg(day.toString(Qt::ISODate));
    QVERIFY2(fixture.runCli(sixValues, output), qPrintable(output));
    QCOMPARE(stored(fixture), rebuilt(fixture));
    QCOMPARE(stored(fixture).count(QLatin1Char('\n')) + 1, 11);
    QVERIFY2(fixture.runCli(QStringLiteral("SELECT count(*) FROM Dateizahlen"), output), qPrintable(output));
    QCOMPARE(output.trimmed(), QStringLiteral("0"));
}

// The upgrade takes its turn with recordings in progress: none is lost, none fails, the table agrees.
void TestDriveTable::upgradeWhileRecording()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine, TestDatabase::Schema::Earlier);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString failure;
    std::thread recorder([&fixture, &failure] {
        failure = TestDatabase::thrownMessage([&] {
            Database database;
            database.setConnectionString(fixture.connectionString());
            database.open();
            for (int day = 0; day < 60; ++day)
                recordRun(database, QStringLiteral("pc%1").arg(day % 3), QDate(2024, 6, 1).addDays(day), QTime(6, 0), day);
        });
    });
    QTest::qWait(100);
    QString output;
    const bool upgraded = fixture.runScript(TestDatabase::schemaScript(engine), output);
    recorder.join();
    QVERIFY2(upgraded, qPrintable(output));
    QVERIFY2(failure.isNull(), qPrintable(failure));
    QVERIFY(fixture.runCli(QStringLiteral("SELECT count(*) FROM Laufwerke"), output));
    QCOMPARE(output, QStringLiteral("180"));
    QCOMPARE(stored(fixture).count(QLatin1Char('\n')) + 1, 9);
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

// A volume of 3 PB (3 000 000 000 MB) is stored whole, in Laufwerke and in the drive table, and shown.
void TestDriveTable::volumeAbove2Petabytes()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("gross", "C", QDate(2024, 6, 1), QDate(2024, 6, 30), 3000000000, 2900000000, -10000000));
    QString output;
    QVERIFY(fixture.runCli(QStringLiteral("SELECT Kapazitaet, Frei FROM Laufwerksstand"), output));
    QCOMPARE(output, QStringLiteral("3000000000|2610000000"));
    std::vector<DriveFacts> facts;
    QVERIFY_THROWS_NO_EXCEPTION(facts = OverviewQuery(db).run(QDate(2024, 6, 30)));
    QCOMPARE(facts.size(), size_t(1));
    QCOMPARE(facts[0].latest.capacityMb, Megabytes(3000000000));
    // 10 TB a day: 261 days, within what 30 days of recordings carry.
    QCOMPARE(facts[0].daysLeft(), std::optional<int>(261));
}

QTEST_GUILESS_MAIN(TestDriveTable)
#include "tst_drivetable.moc"
