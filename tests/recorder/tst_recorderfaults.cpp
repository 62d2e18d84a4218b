#include "programfolder.h"
#include "testfsmount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <signal.h>

// Runs that fail: a database that refuses the rows, a full disk, a server that stops answering, a hung drive.
class TestRecorderFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void failingDatabaseStoresNothing_data() { TestDatabase::addEngineRows(); }
    void failingDatabaseStoresNothing();
    void fullDisk_data();
    void fullDisk();
    void serverStopsAnswering();
    void hungDriveEndsTheRunWithItsName_data();
    void hungDriveEndsTheRunWithItsName();
    void windowEndsWithAHungDrive();

private:
    // Why this process cannot mount, from initTestCase(); empty where it can. A test that mounts skips with it.
    QString m_cannotMount;
};

void TestRecorderFaults::initTestCase()
{
    // The tests' own mounts stay in a mount table of this process and the programs it starts.
    m_cannotMount = TestFsMount::enterPrivateMountNamespace();
}

void TestRecorderFaults::failingDatabaseStoresNothing()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    const QString failDriveRows = engine == Database::Engine::SQLite
        ? QStringLiteral("CREATE TRIGGER voll BEFORE INSERT ON Laufwerke BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;")
        : QStringLiteral("CREATE FUNCTION voll() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "RAISE EXCEPTION 'Platte voll'; END $$; "
                         "CREATE TRIGGER voll BEFORE INSERT ON Laufwerke FOR EACH ROW EXECUTE FUNCTION voll();");
    QString output;
    QVERIFY2(fixture.runCli(failDriveRows, output), qPrintable(output));

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QStringLiteral("plattwart: Die Zeile konnte nicht in die Tabelle „Laufwerke“")),
             qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QLatin1String("Platte voll")), qPrintable(finished.errorOutput));
    // The run's Server row goes with its drive rows.
    QCOMPARE(serverRows(fixture), QStringList());
    QCOMPARE(driveFigures(fixture), QStringList());
}

void TestRecorderFaults::fullDisk_data()
{
    QTest::addColumn<int>("freeKb");     // left free on the file system before the run
    // Each amount runs short at another step: the WAL index, its first page, the WAL, the commit.
    for (int kb : {0, 4, 8, 10, 12, 16, 24, 30, 40, 60, 100})
        QTest::addRow("%d KB free", kb) << kb;
}

// An 8 MB ext4 with 1 KB blocks, nearly full: the run is stored whole, or it ends with status 1 and
// the German message, never by a signal, and the database stays intact.
void TestRecorderFaults::fullDisk()
{
    QFETCH(int, freeKb);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    QTemporaryDir disk;
    const QString image = disk.filePath(QStringLiteral("platte.img"));
    const QString mountPoint = disk.filePath(QStringLiteral("platte"));
    QVERIFY(QDir().mkpath(mountPoint));
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(8 * 1024 * 1024));
    }
    QCOMPARE(QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                                                             QStringLiteral("1024"), QStringLiteral("-m"), QStringLiteral("0"), image}),
             0);
    folder.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=" + mountPoint.toUtf8() + "/plattwart.db\n");
    // In a mount namespace of its own, so that no other program sees the small disk while it exists.
    const QString script = QStringLiteral(
        "mount -o loop \"$1\" \"$2\" 2>/dev/null || exit 77\n"
        "cp \"$3\" \"$2/plattwart.db\" && sync\n"
        "avail=$(df -k --output=avail \"$2\" | tail -n 1)\n"
        "if [ \"$avail\" -gt \"$5\" ]; then dd if=/dev/zero of=\"$2/voll\" bs=1024 count=$((avail - $5)) 2>/dev/null; fi\n"
        "sync\n"
        "\"$4\"\n"
        "echo \"status=$?\"\n"
        "rm -f \"$2/voll\"\n"
        "sqlite3 \"$2/plattwart.db\" 'PRAGMA integrity_check; SELECT count(*) FROM Server; SELECT count(*) FROM Laufwerke;'\n");
    QProcess run;
    run.setProcessEnvironment(headless());
    run.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                          QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), image,
                                          mountPoint, fixture.sqliteFile(), folder.program(), QString::number(freeKb)});
    QVERIFY(run.waitForFinished(120000));
    if (run.exitCode() == 77)
        QSKIP("This machine cannot mount a loop image here (that needs root, loop devices and a mount namespace).");
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString errorOutput = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(lines.value(1), QStringLiteral("ok"));
    if (lines.value(0) == QLatin1String("status=0")) {
        QCOMPARE(errorOutput, QString());
        QCOMPARE(lines.value(2), QStringLiteral("1"));
        QVERIFY(lines.value(3).toInt() > 0);
    } else {
        QCOMPARE(lines.value(0), QStringLiteral("status=1"));
        QVERIFY2(errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(errorOutput));
        QVERIFY2(errorOutput.contains(QStringLiteral("Auf dem Datenträger der Datenbank ist kein Platz mehr.")),
                 qPrintable(errorOutput));
        QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    }
}

// A server process that stops in the middle of a statement (SIGSTOP) is given up a few seconds after
// its statement_timeout, which the connection string sets here.
void TestRecorderFaults::serverStopsAnswering()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    folder.writeIni(iniWith(fixture.connectionString(), QStringLiteral("Options"),
                            QStringLiteral("-c statement_timeout=3s -c lock_timeout=0")));
    LockingSession holder(fixture);
    QVERIFY(holder.locked);

    QProcess recorder;
    QElapsedTimer elapsed;
    elapsed.start();
    folder.start(recorder, {});
    const qint64 backend = holder.waitingBackend();
    QVERIFY2(backend > 0, "the recorder never waited for the lock");
    if (::kill(pid_t(backend), SIGSTOP) != 0) {
        recorder.kill();
        recorder.waitForFinished();
        QSKIP("The PostgreSQL server is not one that this test may stop (a server of another user or machine).");
    }
    const Finished finished = ProgramFolder::finish(recorder);
    const qint64 ms = elapsed.elapsed();
    ::kill(pid_t(backend), SIGCONT);
    qInfo("stopped server: the run ended after %lld ms", ms);
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QStringLiteral("Der Datenbankserver hat 8 Sekunden lang nicht geantwortet; "
                                                          "die Verbindung wurde aufgegeben.")),
             qPrintable(finished.errorOutput));
    holder.database.close();
    QCOMPARE(serverRows(fixture), QStringList());
}

void TestRecorderFaults::hungDriveEndsTheRunWithItsName_data()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("no display") << false;
    QTest::newRow("with display") << true;
}

void TestRecorderFaults::hungDriveEndsTheRunWithItsName()
{
    QFETCH(bool, display);
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    const QString mountPoint = mounts.filePath(QStringLiteral("haengt"));
    TestFsMount mount(QFile::encodeName(mountPoint), TestFsMount::Space::Hangs);
    if (!mount.problem().isEmpty())
        QSKIP(qPrintable(mount.problem()));
    const qsizetype disks = fixedDiskCount();

    QElapsedTimer timer;
    timer.start();
    const Finished finished = folder.run({}, display ? offscreen() : headless());
    qInfo("run with a hung drive ended after %lld ms", timer.elapsed());
    QCOMPARE(finished.exitCode, 1);
    // One line of the program's own names the drive (Qt may add its notes with a display).
    QCOMPARE(finished.errorOutput.count(QStringLiteral("plattwart: ")), 1);
    const QRegularExpression named(QStringLiteral("^plattwart: Laufwerk ([D-Z]): wurde nicht gemessen: „%1“ hat nicht "
                                                  "innerhalb von 3 Sekunden geantwortet\\.$")
                                       .arg(QRegularExpression::escape(mountPoint)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = named.match(finished.errorOutput);
    QVERIFY2(match.hasMatch(), qPrintable(finished.errorOutput));
    // The other drives are recorded with their figures, the hung one without.
    QCOMPARE(driveFigures(fixture).size(), disks);
    QCOMPARE(driveFigures(fixture, QStringLiteral("WHERE Kapazitaet IS NULL")), QStringList{match.captured(1) + QStringLiteral("||")});
}

void TestRecorderFaults::windowEndsWithAHungDrive()
{
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    TestFsMount mount(QFile::encodeName(mounts.filePath(QStringLiteral("haengt"))), TestFsMount::Space::Hangs);
    if (!mount.problem().isEmpty())
        QSKIP(qPrintable(mount.problem()));

    QProcess process;
    folder.start(process, {QStringLiteral("/gui")}, offscreen());
    QVERIFY(process.waitForStarted());
    // The window has surveyed the drives, given up the hung one and waits for its user.
    QVERIFY2(!process.waitForFinished(6000), qPrintable(QString::fromUtf8(process.readAllStandardError())));
    QElapsedTimer timer;
    timer.start();
    process.terminate();
    // No measurement stuck in the kernel holds the process.
    QVERIFY(process.waitForFinished(10000));
    qInfo("window with a hung drive ended %lld ms after it was asked to", timer.elapsed());
}

QTEST_GUILESS_MAIN(TestRecorderFaults)
#include "tst_recorderfaults.moc"
