#include "drivesurvey.h"
#include "fakedriveplatform.h"
#include "plattwarterror.h"
#include "recordingfixture.h"
#include "surveyrecorder.h"

#include <QtTest>

// The recording run on both engines, fed by surveys of a fake machine.
class TestSurveyRecorder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAddServerOnceAndOneRowPerFixedDisk_data() { TestDatabase::addEngineRows(); }
    void runsAddServerOnceAndOneRowPerFixedDisk();
    void machineWithoutFixedDisksGetsServerRowOnly_data() { TestDatabase::addEngineRows(); }
    void machineWithoutFixedDisksGetsServerRowOnly();
    void longNameIsCutBeforeTheLookup_data() { TestDatabase::addEngineRows(); }
    void longNameIsCutBeforeTheLookup();
    void severalServerRowsUseTheSmallestId_data() { TestDatabase::addEngineRows(); }
    void severalServerRowsUseTheSmallestId();
    void failureInTheMiddleStoresNothing_data() { TestDatabase::addEngineRows(); }
    void failureInTheMiddleStoresNothing();
    void missingConfigurationNoticesAndFails();
    void fileCountsBesideTheRecording_data();
    void fileCountsBesideTheRecording();
};

namespace {

constexpr qint64 MiB = 1024 * 1024;
const QDateTime beforeMidnight(QDate(2008, 3, 7), QTime(23, 59, 58));

// Fixed disks C and E (E with less than half a MB free), a CD-ROM D and a network drive F.
SurveyTable surveyOfTestMachine()
{
    FakeDrivePlatform platform;
    platform.setMeasured(QLatin1Char('C'), DriveType::Fixed, 100 * 1024 * MiB, 40960 * MiB + MiB / 2);
    platform.setDrive(QLatin1Char('D'), {DriveType::CdRom, {}, {}});
    platform.setMeasured(QLatin1Char('E'), DriveType::Fixed, 1536 * 1024 * MiB, MiB * 4 / 10);
    platform.setMeasured(QLatin1Char('F'), DriveType::Remote, 10 * MiB, 5 * MiB);
    return FillDriveGrid(platform, SurveyOptions{}).table;
}

// A recorder of the machine "name" that reads the fixture's database from its own "plattwart.ini".
struct RecordingRun
{
    RecordingRun(const TestDatabase &fixture, const QString &name, CountingNotice &notice)
        : recorder(notice, fixture.writeIni(folder.path()))
    {
        recorder.setMachineName(name);
        recorder.setClock(SteppingClock(beforeMidnight));
    }

    QTemporaryDir folder;
    SurveyRecorder recorder;
};

} // namespace

void TestSurveyRecorder::runsAddServerOnceAndOneRowPerFixedDisk()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    CountingNotice notice;
    const SurveyTable survey = surveyOfTestMachine();
    RecordingRun run(fixture, QStringLiteral("prüfstand-01"), notice);
    SurveyRecorder &recorder = run.recorder;

    QVERIFY_THROWS_NO_EXCEPTION(recorder.RecordSurvey(survey));
    QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|prüfstand-01")});
    // The run reads the clock once: its rows share day and time; E has less than half a MB free and stores NULL.
    QCOMPARE(driveRows(fixture), (QStringList{QStringLiteral("1|2008-03-07|23:59:58|C|102400|40961"),
                                              QStringLiteral("1|2008-03-07|23:59:58|E|1572864|")}));
    QVERIFY(!recorder.database().isOpen());

    // The second run finds the Server row. Its clock reads 23:59:59 and would read the next day for a second
    // row: both rows keep the one reading; the third run's fall on the next day.
    QVERIFY_THROWS_NO_EXCEPTION(recorder.RecordSurvey(survey));
    QCOMPARE(serverRows(fixture).size(), 1);
    QCOMPARE(driveRows(fixture).mid(2), (QStringList{QStringLiteral("1|2008-03-07|23:59:59|C|102400|40961"),
                                                     QStringLiteral("1|2008-03-07|23:59:59|E|1572864|")}));
    QVERIFY_THROWS_NO_EXCEPTION(recorder.RecordSurvey(survey));
    QCOMPARE(driveRows(fixture).mid(4), (QStringList{QStringLiteral("1|2008-03-08|00:00:00|C|102400|40961"),
                                                     QStringLiteral("1|2008-03-08|00:00:00|E|1572864|")}));
    QCOMPARE(notice.count, 0);
}

void TestSurveyRecorder::machineWithoutFixedDisksGetsServerRowOnly()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    FakeDrivePlatform platform;
    platform.setDrive(QLatin1Char('D'), {DriveType::CdRom, {}, {}});
    platform.setMeasured(QLatin1Char('F'), DriveType::Remote, 10 * MiB, 5 * MiB);
    CountingNotice notice;
    RecordingRun run(fixture, QStringLiteral("leer"), notice);
    QVERIFY_THROWS_NO_EXCEPTION(run.recorder.RecordSurvey(FillDriveGrid(platform, SurveyOptions{}).table));
    QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|leer")});
    QCOMPARE(driveRows(fixture), QStringList());
}

void TestSurveyRecorder::longNameIsCutBeforeTheLookup()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    const QString name = QStringLiteral("sehr-langer-rechnername-").repeated(3);    // 72 characters
    CountingNotice notice;
    const SurveyTable survey = surveyOfTestMachine();
    for (int run = 0; run < 2; ++run) {
        RecordingRun recording(fixture, name, notice);
        QVERIFY_THROWS_NO_EXCEPTION(recording.recorder.RecordSurvey(survey));
    }
    QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|") + name.left(50)});
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT ServerID, count(*) FROM Laufwerke GROUP BY ServerID")),
             QStringList{QStringLiteral("1|4")});
}

void TestSurveyRecorder::severalServerRowsUseTheSmallestId()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    // The schema's unique key prevents such rows; a database made without it may hold them.
    const QString dropUniqueKey = engine == Database::Engine::SQLite
        ? QStringLiteral("DROP TABLE Server; CREATE TABLE Server (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "Server VARCHAR(50) NOT NULL);")
        : QStringLiteral("ALTER TABLE Server DROP CONSTRAINT server_server_key;");
    QString output;
    // IDs given by hand, which PostgreSQL's schema takes only with OVERRIDING SYSTEM VALUE.
    const QString byHand = engine == Database::Engine::SQLite ? QString() : QStringLiteral(" OVERRIDING SYSTEM VALUE");
    QVERIFY2(fixture.runCli(dropUniqueKey + QStringLiteral(" INSERT INTO Server (ID, Server)%1 VALUES (7, 'doppelt'), "
                                                           "(3, 'doppelt'), (2, 'anderer'), (9, 'doppelt');").arg(byHand),
                            output),
             qPrintable(output));
    CountingNotice notice;
    RecordingRun run(fixture, QStringLiteral("doppelt"), notice);
    QVERIFY_THROWS_NO_EXCEPTION(run.recorder.RecordSurvey(surveyOfTestMachine()));
    QCOMPARE(serverRows(fixture).size(), 4);
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT DISTINCT ServerID FROM Laufwerke")), QStringList{QStringLiteral("3")});
}

void TestSurveyRecorder::failureInTheMiddleStoresNothing()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    CountingNotice notice;
    RecordingRun known(fixture, QStringLiteral("bekannt"), notice);
    QVERIFY_THROWS_NO_EXCEPTION(known.recorder.RecordSurvey(surveyOfTestMachine()));
    const QStringList before = driveRows(fixture);
    // The row of drive E, the second of each run, fails inside the database.
    const QString failDriveE = engine == Database::Engine::SQLite
        ? QStringLiteral("CREATE TRIGGER voll BEFORE INSERT ON Laufwerke WHEN NEW.Laufwerk = 'E' "
                         "BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;")
        : QStringLiteral("CREATE FUNCTION voll() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "IF NEW.Laufwerk = 'E' THEN RAISE EXCEPTION 'Platte voll'; END IF; "
                         "RETURN NEW; END $$; "
                         "CREATE TRIGGER voll BEFORE INSERT ON Laufwerke FOR EACH ROW EXECUTE FUNCTION voll();");
    QString output;
    QVERIFY2(fixture.runCli(failDriveE, output), qPrintable(output));

    for (const QString &name : {QStringLiteral("neu"), QStringLiteral("bekannt")}) {
        RecordingRun run(fixture, name, notice);
        const QString message = TestDatabase::thrownMessage([&] { run.recorder.RecordSurvey(surveyOfTestMachine()); });
        QVERIFY2(message.contains(QLatin1String("Platte voll")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("Laufwerke")), qPrintable(message));
        QVERIFY(run.recorder.database().isOpen());
    }
    // Neither the new machine's Server row nor the first drive row of either run remains.
    QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|bekannt")});
    QCOMPARE(driveRows(fixture), before);
}

void TestSurveyRecorder::missingConfigurationNoticesAndFails()
{
    QTemporaryDir folder;
    CountingNotice notice;
    SurveyRecorder recorder(notice, folder.filePath(QStringLiteral("plattwart.ini")));
    const QString message = TestDatabase::thrownMessage([&] { recorder.RecordSurvey(surveyOfTestMachine()); });
    QCOMPARE(notice.count, 1);
    QVERIFY2(message.contains(QLatin1String("Verbindung")), qPrintable(message));
}


void TestSurveyRecorder::fileCountsBesideTheRecording_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<TestDatabase::Schema>("schema");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const char *name = TestDatabase::engineName(engine);
        QTest::addRow("%s", name) << engine << TestDatabase::Schema::Current;
        QTest::addRow("%s, version 2", name) << engine << TestDatabase::Schema::Version2;
    }
}

// C's file system limits its files, E's does not (0 total): only C's counts are kept, in the run's transaction
// beside its row of Laufwerke. A database not yet upgraded (version 2) records as before, without them.
void TestSurveyRecorder::fileCountsBesideTheRecording()
{
    QFETCH(Database::Engine, engine);
    QFETCH(TestDatabase::Schema, schema);
    TestDatabase fixture(engine, schema);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    FakeDrivePlatform platform;
    platform.setDrive(QLatin1Char('C'), {DriveType::Fixed, DiskSpace{4 * MiB, 3 * MiB, {}, fileCounts(64, 0)},
                                         VolumeData{QStringLiteral("spool"), 1, QStringLiteral("tmpfs")}});
    platform.setDrive(QLatin1Char('E'), {DriveType::Fixed, DiskSpace{8 * MiB, 4 * MiB, {}, fileCounts(0, 0)},
                                         VolumeData{QStringLiteral("daten"), 2, QStringLiteral("btrfs")}});
    const SurveyTable survey = FillDriveGrid(platform, SurveyOptions{}).table;
    CountingNotice notice;
    RecordingRun run(fixture, QStringLiteral("spooler"), notice);

    QVERIFY_THROWS_NO_EXCEPTION(run.recorder.RecordSurvey(survey));
    QCOMPARE(driveRows(fixture), (QStringList{QStringLiteral("1|2008-03-07|23:59:58|C|4|3"),
                                              QStringLiteral("1|2008-03-07|23:59:58|E|8|4")}));
    QString counts;
    const bool read = fixture.runCli(QStringLiteral("SELECT ServerID, Datum, Zeit, Laufwerk, Dateien, DateienFrei"
                                                    " FROM Dateizahlen ORDER BY Laufwerk"), counts);
    if (schema == TestDatabase::Schema::Version2) {
        QVERIFY(!read);
        return;
    }
    QVERIFY2(read, qPrintable(counts));
    QCOMPARE(counts.trimmed(), QStringLiteral("1|2008-03-07|23:59:58|C|64|0"));
}

QTEST_GUILESS_MAIN(TestSurveyRecorder)
#include "tst_surveyrecorder.moc"
