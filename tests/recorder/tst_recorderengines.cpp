#include "extradisks.h"
#include "fleetjudge.h"
#include "linuxdriveplatform.h"
#include "overviewquery.h"
#include "programfolder.h"
#include "testfsmount.h"

#include <QFile>
#include <QtTest>

#include <sys/statvfs.h>

#include <algorithm>
#include <tuple>

// What a run stores on each engine: this machine's disks and more, letters that stay with their disks, a
// mount point that is no UTF-8.
class TestRecorderEngines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordsTheFixedDisks_data();
    void recordsTheFixedDisks();
    void lettersStayWithTheirDisks();
    void measuresAMountPointThatIsNoUtf8();
    void fileCountsOfRealFileSystems_data() { TestDatabase::addEngineRows(); }
    void fileCountsOfRealFileSystems();

private:
    // Why this process cannot mount, from initTestCase(); empty where it can. A test that mounts skips with it.
    QString m_cannotMount;
};

namespace {

QString mbText(qint64 mb)
{
    return mb == 0 ? QString() : QString::number(mb);
}

// Free space moves while others write and delete files, even back and forth within a run, so Frei may
// lie a little outside the readings before and after it; a wrong unit or block size is off by far more.
constexpr qint64 freeSlackMb = 64;

// Checks one run's rows (Laufwerk|Kapazitaet|Frei) against the disks measured before and after it.
bool rowsMatchDisks(const QStringList &rows, const QList<DiskFigures> &before, const QList<DiskFigures> &after,
                    QString &problem)
{
    if (rows.size() != before.size() || before.size() != after.size()) {
        problem = QStringLiteral("%1 rows for %2 fixed disks").arg(rows.size()).arg(before.size());
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char('|'));
        const qint64 low = qMin(before[i].free, after[i].free) - freeSlackMb;
        const qint64 high = qMax(before[i].free, after[i].free) + freeSlackMb;
        const bool freeOk = cells.value(2).isEmpty() ? low <= 0 : (cells[2].toLongLong() >= low && cells[2].toLongLong() <= high);
        if (cells.value(0) != before[i].letter || cells.value(1) != mbText(before[i].capacity) || !freeOk) {
            problem = QStringLiteral("row %1 for %2 (%3, %4 MB, %5 MB free)")
                          .arg(rows[i], before[i].letter, before[i].mountPoint).arg(before[i].capacity).arg(before[i].free);
            return false;
        }
    }
    return true;
}

// The engine's own order of insertion: SQLite's rowid, a column that the test adds on PostgreSQL
// (the recorder names the columns it fills).
QString insertionOrder(const TestDatabase &fixture)
{
    if (fixture.engine() == Database::Engine::SQLite)
        return QStringLiteral("rowid");
    QString output;
    if (!fixture.runCli(QStringLiteral("ALTER TABLE Laufwerke ADD COLUMN Nr bigint GENERATED ALWAYS AS IDENTITY"), output))
        qWarning("%s", qPrintable(output));
    return QStringLiteral("Nr");
}

// Creates empty files in folder until the file system refuses one; false when it never refuses.
bool fillWithFiles(const QString &folder)
{
    for (int number = 0; number < 100000; ++number) {
        QFile file(QStringLiteral("%1/datei%2").arg(folder).arg(number));
        if (!file.open(QIODevice::WriteOnly))
            return true;
    }
    return false;
}

// The file counts that statvfs reports for a mount point; a total of 0 where the file system sets no limit.
std::pair<qint64, qint64> filesOf(const QString &mountPoint)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(mountPoint).constData(), &info) != 0)
        return {-1, -1};
    return {qint64(info.f_files), qint64(info.f_favail)};
}

} // namespace

void TestRecorderEngines::initTestCase()
{
    // The tests' own mounts stay in a mount table of this process and the programs it starts.
    m_cannotMount = TestFsMount::enterPrivateMountNamespace();
}

void TestRecorderEngines::recordsTheFixedDisks_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<int>("extraDisks");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const QByteArray name = TestDatabase::engineName(engine);
        QTest::newRow(QByteArray(name + " this machine's disks").constData()) << engine << 0;
        QTest::newRow(QByteArray(name + " with three disks more").constData()) << engine << 3;
    }
}

void TestRecorderEngines::recordsTheFixedDisks()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    QFETCH(int, extraDisks);
    const ExtraDisks disks(extraDisks);
    if (extraDisks > 0 && !disks.isReady())
        QSKIP(qPrintable(disks.problem()));
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    const QString order = insertionOrder(fixture);
    QVERIFY(fixedDisks().size() > extraDisks);

    for (int run = 1; run <= 2; ++run) {
        const QList<DiskFigures> before = fixedDisks();
        const Finished finished = folder.run();
        const QList<DiskFigures> after = fixedDisks();
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
        // One Server row for both runs, and both sets of rows under its ID.
        QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|") + machineName()});
        QCOMPARE(cliRows(fixture, QStringLiteral("SELECT DISTINCT ServerID FROM Laufwerke")), QStringList{QStringLiteral("1")});
        QCOMPARE(cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerke")).value(0),
                 QString::number(run * before.size()));
        // Both runs may fall into one second: the latest run's rows are the last ones inserted.
        const QStringList rows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet, Frei FROM "
                                                                 "(SELECT * FROM Laufwerke ORDER BY %1 DESC LIMIT %2) AS latest "
                                                                 "ORDER BY Laufwerk").arg(order).arg(before.size()));
        QString problem;
        QVERIFY2(rowsMatchDisks(rows, before, after, problem), qPrintable(problem));
    }
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT count(DISTINCT Datum) FROM Laufwerke WHERE Datum = CURRENT_DATE")).value(0),
             QStringLiteral("1"));
    // Each recorded drive's forecast is kept for its latest day, in the recording's transaction.
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand s INNER JOIN Prognosen p"
                                             " ON p.ServerID = s.ServerID AND p.Laufwerk = s.Laufwerk AND p.Datum = s.Datum")),
             cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerksstand")));
}

// Two runs with a disk mounted in between whose mount point sorts before the others: by position it would
// take the letter of the disk after it, and that disk's history would go on under the next letter.
void TestRecorderEngines::lettersStayWithTheirDisks()
{
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    ExtraDisks disks(0);
    if (!disks.isReady())
        QSKIP(qPrintable(disks.problem()));
    const QString uuid1 = QStringLiteral("11111111-aaaa-4aaa-8aaa-000000000001");
    const QString uuid2 = QStringLiteral("22222222-bbbb-4bbb-8bbb-000000000002");
    const QString uuid0 = QStringLiteral("00000000-cccc-4ccc-8ccc-000000000003");
    for (const auto &[name, uuid, size] : {std::tuple{"m1", uuid1, 8}, std::tuple{"m2", uuid2, 10}}) {
        if (!disks.addFixedDisk(QLatin1String(name), size, uuid))
            QSKIP(qPrintable(QStringLiteral("cannot loop-mount here: ") + disks.problem()));
    }
    QVERIFY(QFile::remove(folder.letterMemory()));

    // The first run finds no memory: one line says so, and the memory is made from today's drives.
    const Finished first = folder.run();
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.errorOutput.count(QLatin1Char('\n')), 1);
    QVERIFY2(first.errorOutput.contains(folder.letterMemory()) && first.errorOutput.contains(QLatin1String("fehlt")),
             qPrintable(first.errorOutput));
    const QStringList firstRows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet FROM Laufwerke ORDER BY rowid"));
    const QHash<QString, QChar> before = rememberedLetters(folder);
    const QChar letter1 = before.value(QStringLiteral("uuid:") + uuid1);
    const QChar letter2 = before.value(QStringLiteral("uuid:") + uuid2);
    QVERIFY2(!letter1.isNull() && !letter2.isNull(), qPrintable(QStringList(before.keys()).join(QLatin1Char(' '))));

    QVERIFY2(disks.addFixedDisk(QStringLiteral("m0"), 12, uuid0), qPrintable(disks.problem()));
    LinuxDrivePlatform byPosition;
    byPosition.refresh();
    const auto atM0 = [&disks](const MountedDrive &drive) { return drive.mount.mountPoint == disks.mountPoint(QStringLiteral("m0")); };
    const auto positional = std::find_if(byPosition.driveMap().drives().begin(), byPosition.driveMap().drives().end(), atM0);
    QVERIFY(positional != byPosition.driveMap().drives().end());
    QCOMPARE(positional->letter, letter1);

    const Finished second = folder.run();
    QCOMPARE(second.errorOutput, QString());
    QCOMPARE(second.exitCode, 0);
    const QHash<QString, QChar> after = rememberedLetters(folder);
    QCOMPARE(after.value(QStringLiteral("uuid:") + uuid1), letter1);
    QCOMPARE(after.value(QStringLiteral("uuid:") + uuid2), letter2);
    const QChar letter0 = after.value(QStringLiteral("uuid:") + uuid0);
    QVERIFY(!letter0.isNull());
    QVERIFY(!before.values().contains(letter0));

    // Every disk's rows go on under its letter with its capacity; the new disk adds one letter.
    const QStringList allRows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet FROM Laufwerke ORDER BY rowid"));
    QStringList secondRows = allRows.mid(firstRows.size());
    const qsizetype newRow = std::find_if(secondRows.begin(), secondRows.end(), [letter0](const QString &row) {
        return row.startsWith(letter0 + QLatin1Char('|'));
    }) - secondRows.begin();
    QVERIFY(newRow < secondRows.size());
    secondRows.removeAt(newRow);
    QCOMPARE(secondRows, firstRows);
}

void TestRecorderEngines::measuresAMountPointThatIsNoUtf8()
{
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    TestFsMount mount(QFile::encodeName(mounts.path()) + "/Daten \xFF\xFE", TestFsMount::Space::Answers);
    if (!mount.problem().isEmpty())
        QSKIP(qPrintable(mount.problem()));

    const Finished finished = folder.run();
    QCOMPARE(finished.errorOutput, QString());
    QCOMPARE(finished.exitCode, 0);
    // testfs holds 100 MB with 25 MB free.
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Kapazitaet, Frei FROM Laufwerke WHERE Kapazitaet = 100")),
             QStringList{QStringLiteral("100|25")});
}

// An ext4 of 64 files filled with empty files until it refuses one, beside a FUSE file system that sets no
// limit: the run keeps the counts of every disk whose file system limits them, the full one's with none free,
// and none for the FUSE one; the full disk is critical with megabytes free, the FUSE one not judged on files.
void TestRecorderEngines::fileCountsOfRealFileSystems()
{
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    ExtraDisks disks(0);
    if (!disks.isReady())
        QSKIP(qPrintable(disks.problem()));
    const QString uuid = QStringLiteral("33333333-dddd-4ddd-8ddd-000000000004");
    if (!disks.addFixedDisk(QStringLiteral("spool"), 16, uuid, {QStringLiteral("-N"), QStringLiteral("64")}))
        QSKIP(qPrintable(QStringLiteral("cannot loop-mount here: ") + disks.problem()));
    const QString spool = disks.mountPoint(QStringLiteral("spool"));
    QVERIFY(fillWithFiles(spool));
    const auto [spoolFiles, spoolFree] = filesOf(spool);
    QVERIFY(spoolFiles > 0 && spoolFiles < 1000);
    QCOMPARE(spoolFree, 0);
    QTemporaryDir mounts;
    TestFsMount fuse(QFile::encodeName(mounts.path()) + "/ohne", TestFsMount::Space::Answers);
    if (!fuse.problem().isEmpty())
        QSKIP(qPrintable(fuse.problem()));
    QCOMPARE(filesOf(mounts.path() + QStringLiteral("/ohne")).first, 0);

    const QList<DiskFigures> before = fixedDisks();
    const Finished finished = folder.run();
    QCOMPARE(finished.errorOutput, QString());
    QCOMPARE(finished.exitCode, 0);
    const QChar letter = rememberedLetters(folder).value(QStringLiteral("uuid:") + uuid);
    QVERIFY(!letter.isNull());
    QStringList expected;
    for (const DiskFigures &disk : before) {
        if (filesOf(disk.mountPoint).first > 0)
            expected << disk.letter.left(1);
    }
    expected.sort();
    QVERIFY(expected.contains(QString(letter)));
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT z.Laufwerk FROM Dateizahlen z INNER JOIN Laufwerke l"
                                             " ON l.ServerID = z.ServerID AND l.Laufwerk = z.Laufwerk"
                                             " AND l.Datum = z.Datum AND l.Zeit = z.Zeit ORDER BY z.Laufwerk")),
             expected);
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Dateien, DateienFrei FROM Dateizahlen WHERE Laufwerk = '%1'")
                                  .arg(letter)),
             QStringList{QStringLiteral("%1|0").arg(spoolFiles)});

    Database database;
    database.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    std::vector<DriveFacts> facts;
    QVERIFY_THROWS_NO_EXCEPTION(facts = OverviewQuery(database).run(QDate::currentDate()));
    bool judgedFuse = false;
    for (const OverviewRow &row : FleetJudge(Thresholds(), {}).judge(facts, QDate::currentDate())) {
        if (row.latest.letter == QString(letter)) {
            QCOMPARE(Thresholds::statusText(row.status), QStringLiteral("kritisch"));
            QVERIFY(row.filesDecide());
            QCOMPARE(row.statusText(), QStringLiteral("kritisch (Dateien)"));
            QVERIFY(row.latest.freeMb.value_or(0) > 0);
            QVERIFY(row.latest.freePercent.value_or(0) > 20.0);
        } else if (row.latest.capacityMb == 100 && row.latest.freeMb == 25) {
            // testfs: 100 MB with 25 MB free, no file counts.
            QVERIFY(!row.latest.files);
            QVERIFY(!row.filesDecide());
            QCOMPARE(row.statusText(), QStringLiteral("OK"));
            judgedFuse = true;
        }
    }
    QVERIFY(judgedFuse);
}

QTEST_GUILESS_MAIN(TestRecorderEngines)
#include "tst_recorderengines.moc"
