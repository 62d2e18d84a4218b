#include "database.h"
#include "overviewquery.h"
#include "plattwarterror.h"
#include "recordings.h"
#include "testdatabase.h"
#include "transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>
#include <thread>

// Failures of the drive table Laufwerksstand that must not look like success: a schema script cut short, a
// schema newer than the programs, rows from the future, statements over many drives, locks taken by any
// login, races and ties of one drive's recordings, a reader blocked by a lock.
class TestDriveTableFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schemaScriptPrintsNothing_data() { TestDatabase::addEngineRows(); }
    void schemaScriptPrintsNothing();
    void sqliteUpgradeStopsWhenTheLockStays();
    void incompleteDriveTableIsNamed_data();
    void incompleteDriveTableIsNamed();
    void newerSchemaIsNamed_data() { TestDatabase::addEngineRows(); }
    void newerSchemaIsNamed();
    void futureRowIsRefused_data() { TestDatabase::addEngineRows(); }
    void futureRowIsRefused();
    void tieOfOneTime_data() { TestDatabase::addEngineRows(); }
    void tieOfOneTime();
    void bulkStatementsOverManyDrives_data() { TestDatabase::addEngineRows(); }
    void bulkStatementsOverManyDrives();
    void migrationOverManyDrives();
    void serverIdsFromTheSequenceOnly();
    void viewerCannotBlockRecorders();
    void deletionRacesARecording_data();
    void deletionRacesARecording();
    void blockedReaderNamesTheLock();
};

namespace {

const QString rowsOf = QStringLiteral(
    "SELECT ServerID, Laufwerk, Datum, Zeit, Kapazitaet, Frei, Tage FROM %1 ORDER BY ServerID, Laufwerk");
const QDate today = QDate::currentDate();

// The drive table's rows and those a rebuild from Laufwerke gives, as the engine's tool shows them.
QString stored(const TestDatabase &fixture)
{
    QString output;
    if (!fixture.runCli(rowsOf.arg(QStringLiteral("Laufwerksstand")), output))
        qWarning("%s", qPrintable(output));
    return output;
}

QString rebuilt(const TestDatabase &fixture)
{
    QString output;
    if (!fixture.runCli(rowsOf.arg(QStringLiteral("Laufwerksstand_Berechnet")), output))
        qWarning("%s", qPrintable(output));
    return output;
}

QString single(const TestDatabase &fixture, const QString &sql)
{
    QString output;
    if (!fixture.runCli(sql, output))
        qWarning("%s", qPrintable(output));
    return output;
}

// The engine's SQL for a day some days from today.
QString dayFromToday(Database::Engine engine, int days)
{
    return engine == Database::Engine::SQLite ? QStringLiteral("date('now', 'localtime', '%1 days')").arg(days)
                                              : QStringLiteral("(CURRENT_DATE + %1)").arg(days);
}

// Machines 1..machines, each with drive C recorded on the days from 0 to days - 1 before today.
QString fleetRows(Database::Engine engine, int machines, int days)
{
    if (engine == Database::Engine::SQLite) {
        return QStringLiteral(
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1),"
                   " d(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM d WHERE j < %2 - 1)"
                   " INSERT INTO Server (Server) SELECT 'pc' || i FROM n;"
                   "WITH RECURSIVE d(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM d WHERE j < %2 - 1)"
                   " INSERT INTO Laufwerke SELECT s.ID, date('now', 'localtime', -j || ' days'), '06:00:00', 'C',"
                   " 1000, 500 + j FROM Server s, d")
            .arg(machines).arg(days);
    }
    return QStringLiteral("INSERT INTO Server (Server) SELECT 'pc' || g FROM generate_series(1, %1) g;"
                          "INSERT INTO Laufwerke SELECT s.ID, CURRENT_DATE - d, '06:00', 'C', 1000, 500 + d"
                          " FROM Server s, generate_series(0, %2 - 1) d")
        .arg(machines).arg(days);
}

// The overview of today, or the message of its failure.
QString overviewFailure(const TestDatabase &fixture)
{
    return TestDatabase::thrownMessage([&fixture] {
        Database database;
        database.setConnectionString(fixture.connectionString());
        database.open();
        OverviewQuery(database).run(today);
    });
}

QString schemaFolder()
{
    return QFileInfo(TestDatabase::schemaScript(Database::Engine::SQLite)).absolutePath();
}

} // namespace

// Making or upgrading a database prints nothing but errors.
void TestDriveTableFaults::schemaScriptPrintsNothing()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(engine), output), qPrintable(output));
    QCOMPARE(output, QString());
}

// A recording that holds the database past the script's minute of waiting: without -bail on the command
// line, the script stops at BEGIN IMMEDIATE with status 1 and leaves the drive table and version as they were.
void TestDriveTableFaults::sqliteUpgradeStopsWhenTheLockStays()
{
    TestDatabase fixture(Database::Engine::SQLite, TestDatabase::Schema::Version2);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runCli(fleetRows(Database::Engine::SQLite, 20, 3), output), qPrintable(output));
    const QString before = stored(fixture);
    QCOMPARE(before.count(QLatin1Char('\n')) + 1, 20);

    Database holder;
    holder.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(holder.open());
    std::optional<Transaction> lock;
    QVERIFY_THROWS_NO_EXCEPTION(lock.emplace(holder));
    QProcess sqlite;
    sqlite.setStandardInputFile(TestDatabase::schemaScript(Database::Engine::SQLite));
    sqlite.start(QStringLiteral("sqlite3"), {fixture.sqliteFile()});
    QVERIFY(sqlite.waitForFinished(120000));
    QCOMPARE(sqlite.exitCode(), 1);
    QVERIFY2(sqlite.readAllStandardError().contains("locked"), "the script names the lock");
    lock.reset();
    QCOMPARE(stored(fixture), before);
    QCOMPARE(single(fixture, QStringLiteral("SELECT Version FROM Schemaversion")), QStringLiteral("2"));
    QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Laufwerke_Zukunft'")),
             QStringLiteral("0"));
}

void TestDriveTableFaults::incompleteDriveTableIsNamed_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("damage");
    QTest::newRow("sqlite, emptied") << Database::Engine::SQLite << QStringLiteral("DELETE FROM Laufwerksstand");
    QTest::newRow("postgresql, emptied") << Database::Engine::PostgreSQL << QStringLiteral("DELETE FROM Laufwerksstand");
    QTest::newRow("sqlite, changes collected and never computed")
        << Database::Engine::SQLite << QStringLiteral("INSERT INTO Laufwerksstand_Sammeln VALUES (1)");
}

// A drive table that disagrees with its version fails the overview with a German message that says what to
// run, instead of an empty overview.
void TestDriveTableFaults::incompleteDriveTableIsNamed()
{
    QFETCH(Database::Engine, engine);
    QFETCH(QString, damage);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runCli(fleetRows(engine, 3, 2), output), qPrintable(output));
    QCOMPARE(overviewFailure(fixture), QString());
    QVERIFY2(fixture.runCli(damage, output), qPrintable(output));
    const QString failure = overviewFailure(fixture);
    QVERIFY2(failure.contains(QStringLiteral("Die Tabelle Laufwerksstand der Datenbank ist unvollständig")),
             qPrintable(failure));
    QVERIFY2(failure.contains(engine == Database::Engine::SQLite ? QStringLiteral("schema/sqlite.sql")
                                                                 : QStringLiteral("schema/postgresql.sql")),
             qPrintable(failure));
    // The script puts it right.
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(engine), output), qPrintable(output));
    QCOMPARE(overviewFailure(fixture), QString());
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

void TestDriveTableFaults::newerSchemaIsNamed()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runCli(QStringLiteral("UPDATE Schemaversion SET Version = 99"), output), qPrintable(output));
    const QString failure = overviewFailure(fixture);
    QCOMPARE(failure, QStringLiteral("Das Schema der Datenbank hat Version 99; dieses Programm kennt Versionen bis 3. "
                                     "Ein neueres Plattwart installieren."));
}

// A row dated after tomorrow by the database's clock is refused with the reason; one of tomorrow is taken,
// and a real recording of today still reaches the drive table beside it.
void TestDriveTableFaults::futureRowIsRefused()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    Recordings recordings(database);
    const QString refused = TestDatabase::thrownMessage([&] {
        recordings.add(QStringLiteral("pc"), QStringLiteral("C"), today.addDays(3), QTime(6, 0), 1000, 100);
    });
    QVERIFY2(refused.contains(QStringLiteral("Die Datenbank nimmt keine Zeile an, die nach ihrem morgigen Tag datiert "
                                             "ist; die Uhr dieses Rechners geht vor.")),
             qPrintable(refused));
    QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM Laufwerke")), QStringLiteral("0"));

    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.add(QStringLiteral("pc"), QStringLiteral("C"), today.addDays(-100), QTime(6, 0), 1000, 300);
        recordings.add(QStringLiteral("pc"), QStringLiteral("C"), today.addDays(1), QTime(23, 0), 1000, 150);
        recordings.add(QStringLiteral("pc"), QStringLiteral("C"), today, QTime(0, 0), 1000, 200);
    });
    QVERIFY2(stored(fixture).endsWith(QStringLiteral("|%1|23:00:00|1000|150|1:200:1000 0:150")
                                          .arg(today.addDays(1).toString(Qt::ISODate))),
             qPrintable(stored(fixture)));
    QCOMPARE(stored(fixture), rebuilt(fixture));
    QString output;
    QVERIFY(!fixture.runCli(QStringLiteral("UPDATE Laufwerke SET Datum = %1").arg(dayFromToday(engine, 5)), output));
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

// Two recordings of one drive at one day and second: the one with less free space is its day's last, in
// the drive table and in its rebuild, on both engines, in whichever order they came.
void TestDriveTableFaults::tieOfOneTime()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    Recordings recordings(database);
    const QDate day = today.addDays(-1);
    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.add(QStringLiteral("a"), QStringLiteral("C"), day, QTime(6, 0), 1000, 300);
        recordings.add(QStringLiteral("a"), QStringLiteral("C"), day, QTime(6, 0), 1000, 200);
        recordings.add(QStringLiteral("b"), QStringLiteral("C"), day, QTime(6, 0), 1000, 200);
        recordings.add(QStringLiteral("b"), QStringLiteral("C"), day, QTime(6, 0), 1000, 300);
        recordings.add(QStringLiteral("b"), QStringLiteral("D"), day, QTime(6, 0), 1000, std::nullopt);
        recordings.add(QStringLiteral("b"), QStringLiteral("D"), day, QTime(6, 0), 1000, 50);
    });
    const QString rows = stored(fixture);
    QCOMPARE(rows, rebuilt(fixture));
    const QString dayText = day.toString(Qt::ISODate);
    QCOMPARE(rows, QStringLiteral("1|C|%1|06:00:00|1000|200|0:200:1000\n2|C|%1|06:00:00|1000|200|0:200:1000\n"
                                  "2|D|%1|06:00:00|1000||0::1000").arg(dayText));
    // Deleting the kept one leaves the other.
    QString output;
    QVERIFY2(fixture.runCli(QStringLiteral("DELETE FROM Laufwerke WHERE Frei = 200"), output), qPrintable(output));
    QCOMPARE(stored(fixture), rebuilt(fixture));
    QVERIFY(stored(fixture).contains(QStringLiteral("|1000|300|0:300:1000")));
}

// One statement over 20 000 drives, at the server's default lock settings: the drives it touched are
// computed anew once, with no lock per drive.
void TestDriveTableFaults::bulkStatementsOverManyDrives()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    const bool sqlite = engine == Database::Engine::SQLite;
    QString output;
    QVERIFY2(fixture.runCli(fleetRows(engine, 20000, 3), output), qPrintable(output));
    QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand")), QStringLiteral("20000"));
    QCOMPARE(stored(fixture), rebuilt(fixture));
    const QString collect = sqlite ? QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Laufwerksstand_Sammeln VALUES (1); %1;"
                                                    " DELETE FROM Laufwerksstand_Sammeln; COMMIT")
                                   : QStringLiteral("%1");
    const QString statements[] = {
        QStringLiteral("DELETE FROM Laufwerke WHERE Datum = %1").arg(dayFromToday(engine, 0)),
        QStringLiteral("UPDATE Laufwerke SET Frei = Frei - 7 WHERE Datum = %1").arg(dayFromToday(engine, -1)),
        QStringLiteral("DELETE FROM Laufwerke WHERE ServerID > 15000"),
    };
    for (const QString &statement : statements) {
        QVERIFY2(fixture.runCli(collect.arg(statement), output), qPrintable(output));
        QCOMPARE(stored(fixture), rebuilt(fixture));
    }
    QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand")), QStringLiteral("15000"));
    if (sqlite)
        QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand_Offen")), QStringLiteral("0"));
}

// The README's move from SQLite to PostgreSQL over 20 000 machines: one transaction, which fails whole on
// a bad row and then runs again.
void TestDriveTableFaults::migrationOverManyDrives()
{
    TestDatabase source(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(source);
    TestDatabase target(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(target);
    QString output;
    QVERIFY2(source.runCli(fleetRows(Database::Engine::SQLite, 20000, 2), output), qPrintable(output));
    QTemporaryDir folder;
    const QString servers = folder.filePath(QStringLiteral("server.csv"));
    const QString drives = folder.filePath(QStringLiteral("laufwerke.csv"));
    const auto exportRows = [&source](const QString &sql, const QString &file) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(file);
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), source.sqliteFile(), sql});
        return sqlite.waitForFinished(60000) && sqlite.exitCode() == 0;
    };
    QVERIFY(exportRows(QStringLiteral("SELECT ID, Server FROM Server"), servers));
    QVERIFY(exportRows(QStringLiteral("SELECT ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei FROM Laufwerke"
                                      " UNION ALL SELECT 'kaputt', NULL, NULL, NULL, NULL, NULL"),
                       drives));
    const QString migration = folder.filePath(QStringLiteral("migration.sql"));
    QFile script(migration);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("\\set ON_ERROR_STOP on\nBEGIN;\n\\copy Server (ID, Server) FROM '%1' CSV\n"
                                "\\copy Laufwerke FROM '%2' CSV\n"
                                "SELECT setval(pg_get_serial_sequence('server', 'id'), max(ID)) FROM Server;\nCOMMIT;\n")
                     .arg(servers, drives).toUtf8());
    script.close();
    QVERIFY(!target.runScript(migration, output));
    QCOMPARE(single(target, QStringLiteral("SELECT count(*) FROM Server")), QStringLiteral("0"));
    QVERIFY(exportRows(QStringLiteral("SELECT ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei FROM Laufwerke"), drives));
    QVERIFY2(target.runScript(migration, output), qPrintable(output));
    QCOMPARE(single(target, QStringLiteral("SELECT count(*) FROM Laufwerksstand")), QStringLiteral("20000"));
    QCOMPARE(stored(target), rebuilt(target));
    QCOMPARE(stored(target), stored(source));
    // The next new machine gets the next ID.
    QVERIFY2(target.runCli(QStringLiteral("INSERT INTO Server (Server) VALUES ('neu') RETURNING ID"), output),
             qPrintable(output));
    QCOMPARE(output, QStringLiteral("20001"));
}

// An ID given by hand is refused; the upgrade moves the sequence above every ID an earlier schema let in.
void TestDriveTableFaults::serverIdsFromTheSequenceOnly()
{
    TestDatabase fixture(Database::Engine::PostgreSQL, TestDatabase::Schema::Version2);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runCli(QStringLiteral("INSERT INTO Server (ID, Server) VALUES (7, 'von Hand')"), output),
             qPrintable(output));
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(Database::Engine::PostgreSQL), output), qPrintable(output));
    QVERIFY(!fixture.runCli(QStringLiteral("INSERT INTO Server (ID, Server) VALUES (8, 'von Hand')"), output));
    QVERIFY2(output.contains(QStringLiteral("GENERATED ALWAYS")), qPrintable(output));
    QVERIFY2(fixture.runCli(QStringLiteral("INSERT INTO Server (Server) VALUES ('neu') RETURNING ID"), output),
             qPrintable(output));
    QCOMPARE(output, QStringLiteral("8"));
    // Running it again changes nothing.
    QVERIFY2(fixture.runScript(TestDatabase::schemaScript(Database::Engine::PostgreSQL), output), qPrintable(output));
    QVERIFY2(fixture.runCli(QStringLiteral("INSERT INTO Server (Server) VALUES ('neu2') RETURNING ID"), output),
             qPrintable(output));
    QCOMPARE(output, QStringLiteral("9"));
}

// A session of the viewer's role holds the advisory locks that an earlier schema serialized on, and tries to
// lock the drive table; recorders record all the same.
void TestDriveTableFaults::viewerCannotBlockRecorders()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runScript(schemaFolder() + QStringLiteral("/postgresql-roles.sql"), output), qPrintable(output));
    QVERIFY2(fixture.runCli(fleetRows(Database::Engine::PostgreSQL, 50, 1), output), qPrintable(output));

    Database viewer;
    viewer.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(viewer.open());
    std::optional<Transaction> held;
    QVERIFY_THROWS_NO_EXCEPTION(held.emplace(viewer));
    QVERIFY_THROWS_NO_EXCEPTION({
        viewer.exec(QStringLiteral("SET LOCAL ROLE plattwart_viewer"));
        viewer.exec(QStringLiteral("SELECT pg_advisory_xact_lock(ID, hashtext(l)) FROM Server,"
                                   " unnest(ARRAY['C', 'D']) l"));
        viewer.exec(QStringLiteral("SAVEPOINT s"));
    });
    for (const QString &lock : {QStringLiteral("SELECT 1 FROM Laufwerksstand FOR KEY SHARE"),
                                QStringLiteral("LOCK TABLE Laufwerksstand IN SHARE MODE"),
                                QStringLiteral("LOCK TABLE Laufwerke IN SHARE MODE")}) {
        const QString refused = TestDatabase::thrownMessage([&] { viewer.exec(lock); });
        QVERIFY2(refused.contains(QStringLiteral("fehlt das Recht")), qPrintable(lock + refused));
        QVERIFY_THROWS_NO_EXCEPTION(viewer.exec(QStringLiteral("ROLLBACK TO SAVEPOINT s")));
    }
    Database recorder;
    recorder.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(recorder.open());
    Recordings recordings(recorder);
    // One run in one transaction, within the recorder's limits.
    QVERIFY_THROWS_NO_EXCEPTION({
        Transaction run(recorder);
        for (int machine = 1; machine <= 50; machine += 7)
            recordings.add(QStringLiteral("pc%1").arg(machine), QStringLiteral("C"), today, QTime(7, 0), 1000, 123);
        run.commit();
    });
    // The viewer's session held its locks all along.
    QVERIFY_THROWS_NO_EXCEPTION(viewer.exec(QStringLiteral("SELECT 1")));
    held.reset();
    QCOMPARE(single(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand WHERE Frei = 123")), QStringLiteral("8"));
    QCOMPARE(stored(fixture), rebuilt(fixture));
}

void TestDriveTableFaults::deletionRacesARecording_data()
{
    QTest::addColumn<bool>("everyRow");
    QTest::addColumn<int>("recordedDaysBefore");
    // One old enough to fall before the window of the deleted rows, but the newest once they are gone.
    QTest::newRow("newest rows, an old recording") << false << 150;
    // The drive's row of the drive table goes and comes again.
    QTest::newRow("every row, a new recording") << true << 0;
}

// A deletion of a drive's rows races a recording of that drive: whichever comes first, the drive table ends
// as its rebuild, every time.
void TestDriveTableFaults::deletionRacesARecording()
{
    QFETCH(bool, everyRow);
    QFETCH(int, recordedDaysBefore);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database deleter;
    Database recorder;
    for (Database *database : {&deleter, &recorder}) {
        database->setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database->open());
    }
    const QDate newest = today.addDays(-10);
    const QString deletion = everyRow ? QStringLiteral("DELETE FROM Laufwerke WHERE ServerID = ? AND Datum <= ?")
                                      : QStringLiteral("DELETE FROM Laufwerke WHERE ServerID = ? AND Datum = ?");
    for (int round = 0; round < 60; ++round) {
        const QString machine = QStringLiteral("pc%1").arg(round);
        Recordings setup(recorder);
        QVERIFY_THROWS_NO_EXCEPTION({
            setup.add(machine, QStringLiteral("C"), newest.addDays(-200), QTime(6, 0), 1000, 900);
            setup.add(machine, QStringLiteral("C"), newest, QTime(6, 0), 1000, 100);
        });
        const int id = setup.machine(machine);
        QString failure;
        std::thread deleting([&] {
            failure = TestDatabase::thrownMessage([&] {
                Transaction transaction(deleter);
                deleter.exec(deletion, {id, newest});
                QThread::usleep(std::uint64_t(round % 4) * 1000);
                transaction.commit();
            });
        });
        QThread::usleep(std::uint64_t(round % 3) * 1000);
        QVERIFY_THROWS_NO_EXCEPTION(setup.add(machine, QStringLiteral("C"), today.addDays(-recordedDaysBefore),
                                              QTime(7, 0), 1000, 500));
        deleting.join();
        QVERIFY2(failure.isNull(), qPrintable(failure));
        QCOMPARE(stored(fixture), rebuilt(fixture));
    }
}

// A reader that a lock blocks ends after lock_timeout, saying so, and leaves no statement waiting.
void TestDriveTableFaults::blockedReaderNamesTheLock()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QString output;
    QVERIFY2(fixture.runCli(fleetRows(Database::Engine::PostgreSQL, 3, 2), output), qPrintable(output));
    Database holder;
    holder.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(holder.open());
    Transaction held(holder);
    QVERIFY_THROWS_NO_EXCEPTION(holder.exec(QStringLiteral("LOCK TABLE Laufwerksstand IN ACCESS EXCLUSIVE MODE")));
    const QString failure = overviewFailure(fixture);
    QVERIFY2(failure.contains(QStringLiteral("Eine andere Sitzung hält eine Sperre länger, als gewartet wird "
                                             "(lock_timeout).")),
             qPrintable(failure));
    QueryResult waiting;
    QVERIFY_THROWS_NO_EXCEPTION(waiting = holder.exec(QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()")));
    QVERIFY(waiting.next());
    QCOMPARE(waiting.value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDriveTableFaults)
#include "tst_drivetablefaults.moc"
