/*
 * Tests a PostgreSQL primary and hot standby pair that initTestCase starts once for the whole
 * case, with the recorder, the viewer's configured connection and plattwart-report each pointed at
 * it through a "plattwart.ini" in a temporary folder. The helpers derive every connection string
 * from the fixture's own by replacing single keys. They run one recording of a fixed fake survey
 * at a fixed day and time, and count Laufwerke rows on one chosen port. QtTest runs private slots
 * in declaration order, so the failover test, which stops the primary and promotes the standby,
 * must stay the last data-using slot. cleanupTestCase then drops the fixture before the pair.
 */
#include "configuredconnection.h"
#include "connectionstring.h"
#include "dayquery.h"
#include "drivesurvey.h"
#include "fakedriveplatform.h"
#include "freeport.h"
#include "pgbouncer.h"
#include "recordingfixture.h"
#include "reportrun.h"
#include "standbypair.h"
#include "surveyrecorder.h"

#include <QtTest>

#include <algorithm>
#include <memory>

// A site with a primary and a hot standby: the recorder writes to the primary, the viewer's day query and
// plattwart-report read from the standby; when the primary is gone and the standby promoted, the recorder
// records again with the same "plattwart.ini".
class TestHotStandby : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aWriteReachesOnlyTheSessionAsked_data();
    void aWriteReachesOnlyTheSessionAsked();
    void recordsThroughAPoolerInTheList_data() { PgBouncer::addModeRows(); }
    void recordsThroughAPoolerInTheList();
    // Stops the primary: the last test of this case.
    void readersUseTheStandbyAndTheRecorderTheNewPrimary();
    void cleanupTestCase();

private:
    // Made first and dropped last: m_fixture is built from m_pair->servers(), so it names both of
    // the pair's servers.
    std::unique_ptr<StandbyPair> m_pair;
    // Its connection string is the base that changed() edits for every ini this case writes.
    std::unique_ptr<TestDatabase> m_fixture;
};

namespace {

// A qint64, so products like 100 * 1024 * MiB are computed in 64 bits; 100 * 1024 * 1048576 =
// 107374182400 would overflow an int.
constexpr qint64 MiB = 1024 * 1024;
const QDate recordedDay(2008, 3, 7);
const QString machine = QStringLiteral("lager-07");

// Fixed disks C and E and a CD-ROM D: two rows a run.
SurveyTable survey()
{
    FakeDrivePlatform platform;
    // 100 GiB capacity and 40 GiB free.
    platform.setMeasured(QLatin1Char('C'), DriveType::Fixed, 100 * 1024 * MiB, 40 * 1024 * MiB);
    // Given no sizes, unlike C and E, which get measured values.
    platform.setDrive(QLatin1Char('D'), {DriveType::CdRom, {}, {}});
    platform.setMeasured(QLatin1Char('E'), DriveType::Fixed, 500 * 1024 * MiB, 100 * 1024 * MiB);
    // Only the table is kept; it is what SurveyRecorder::RecordSurvey takes.
    return FillDriveGrid(platform, SurveyOptions{}).table;
}

// The fixture's connection string with key set to value for each pair given.
QString changed(const TestDatabase &fixture, const QList<std::pair<QString, QString>> &changes)
{
    // Keys not named in changes keep the fixture's values, so the database, user and password stay
    // the same.
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    for (const auto &[key, value] : changes)
        settings.setValue(key, value);
    return settings.toString();
}

// Overwrites any earlier ini in the folder and returns the path whether or not the write
// succeeded.
QString writeIni(const QTemporaryDir &folder, const QString &connectionString)
{
    const QString path = folder.filePath(QStringLiteral("plattwart.ini"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[DB]\nProvider=" + connectionString.toUtf8() + '\n');
    return path;
}

// One recording run of the machine at the given time with the "plattwart.ini" at iniPath; the error's
// message, or a null string when it stored the run.
QString record(const QString &iniPath, const QTime &time)
{
    CountingNotice notice;
    SurveyRecorder recorder(notice, iniPath);
    recorder.setMachineName(machine);
    // Each run gets a Zeit chosen by the test (9:00, 10:00, 11:00, 12:00), which is how recordedAt
    // tells the runs apart later.
    recorder.setClock([time] { return QDateTime(recordedDay, time); });
    // survey() is built anew for each run, so every successful run stores the same two rows.
    return TestDatabase::thrownMessage([&] { recorder.RecordSurvey(survey()); });
}

// The number of Laufwerke rows on the server at port, or the error's message.
QString driveRowsOn(const TestDatabase &fixture, int port)
{
    Database database;
    // Host and Port are replaced by a single entry, so exactly the server at port is asked,
    // whatever host list the fixture carries.
    database.setConnectionString(changed(fixture, {{QStringLiteral("Host"), QStringLiteral("127.0.0.1")},
                                                   {QStringLiteral("Port"), QString::number(port)}}));
    QString count;
    const QString error = TestDatabase::thrownMessage([&] {
        database.open();
        QueryResult query = database.exec(QStringLiteral("SELECT count(*) FROM Laufwerke"));
        query.next();
        count = query.value(0).toString();
    });
    // Returned as text so that callers can compare before and after directly: a failed count then
    // compares as its error message instead of as a number.
    return error.isNull() ? count : error;
}

bool recordedAt(const std::vector<DayRow> &rows, const QTime &time)
{
    // False on an empty list; only rows of this machine at exactly that time count.
    return std::any_of(rows.cbegin(), rows.cend(), [&](const DayRow &row) {
        return row.server == machine && row.time == time;
    });
}

} // namespace

void TestHotStandby::initTestCase()
{
    m_pair = std::make_unique<StandbyPair>();
    // Skips the whole case when the pair cannot be started.
    PLATTWART_REQUIRE_TEST_DATABASE(*m_pair);
    // servers() supplies the host and port list of both servers, so the fixture's connection
    // string reaches either one.
    m_fixture = std::make_unique<TestDatabase>(Database::Engine::PostgreSQL, m_pair->servers());
    PLATTWART_REQUIRE_TEST_DATABASE(*m_fixture);
}

void TestHotStandby::cleanupTestCase()
{
    // The fixture, whose connections go to the pair's servers, is released before the servers
    // themselves.
    m_fixture.reset();
    m_pair.reset();
}

void TestHotStandby::aWriteReachesOnlyTheSessionAsked_data()
{
    QTest::addColumn<QString>("ports");     // "primary", "standby" in the order of the hosts
    QTest::addColumn<QString>("sessionAttrs");
    QTest::addColumn<bool>("stored");

    // Only the standby listed: the recorder can reach no server that takes writes, so the standby
    // message is expected.
    QTest::newRow("the standby alone") << "standby" << "" << false;
    // With no Target Session Attrs set, the write still lands on the primary listed second.
    QTest::newRow("standby first, nothing asked") << "standby,primary" << "" << true;
    // "any" accepts the first server, the standby, so the insert is refused there.
    QTest::newRow("standby first, any session") << "standby,primary" << "any" << false;
    // read-write skips the standby and takes the primary.
    QTest::newRow("standby first, read-write") << "standby,primary" << "read-write" << true;
    // prefer-standby picks the standby although the primary is listed first.
    QTest::newRow("primary first, prefer-standby") << "primary,standby" << "prefer-standby" << false;
}

void TestHotStandby::aWriteReachesOnlyTheSessionAsked()
{
    QFETCH(QString, ports);
    QFETCH(QString, sessionAttrs);
    QFETCH(bool, stored);

    QStringList hosts;
    QStringList portNumbers;
    for (const QString &server : ports.split(QLatin1Char(','))) {
        hosts << QStringLiteral("127.0.0.1");
        const int port = server == QLatin1String("primary") ? m_pair->primaryPort() : m_pair->standbyPort();
        portNumbers << QString::number(port);
    }
    QList<std::pair<QString, QString>> changes = {{QStringLiteral("Host"), hosts.join(QLatin1Char(','))},
                                                  {QStringLiteral("Port"), portNumbers.join(QLatin1Char(','))}};
    // An empty column leaves the key out entirely, rather than setting it to an empty value.
    if (!sessionAttrs.isEmpty())
        changes.append({QStringLiteral("Target Session Attrs"), sessionAttrs});
    QTemporaryDir folder;
    // Counted on the primary alone, because only there can a stored run appear.
    const QString before = driveRowsOn(*m_fixture, m_pair->primaryPort());

    const QString error = record(writeIni(folder, changed(*m_fixture, changes)), QTime(9, 0));

    const QString after = driveRowsOn(*m_fixture, m_pair->primaryPort());
    if (stored) {
        QVERIFY2(error.isNull(), qPrintable(error));
        // Two rows per run: the two fixed disks C and E.
        QCOMPARE(after.toInt(), before.toInt() + 2);
    } else {
        QVERIFY2(error.contains(QStringLiteral("Der Datenbankserver ist ein Standby und nimmt nur lesende "
                                               "Anweisungen an; geschrieben wird auf dem Primärserver.")),
                 qPrintable(error));
        // section(…, 1) takes the text after the first "Password=", that is, the password and
        // whatever follows it in servers().
        QVERIFY2(!error.contains(m_pair->servers().section(QStringLiteral("Password="), 1)), "no password shown");
        // Compared as text, so an unchanged count, or an unchanged error message, both pass.
        QCOMPARE(after, before);
    }
}

// The recorder's read-write session through PgBouncer, behind a first host where nothing listens.
void TestHotStandby::recordsThroughAPoolerInTheList()
{
    // The pool mode comes from the rows that PgBouncer::addModeRows adds.
    QFETCH(PgBouncer::PoolMode, mode);
    // A plain server of its own, not the pair, behind the pooler.
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PgBouncer pooler(mode);
    PLATTWART_REQUIRE_TEST_DATABASE(pooler);
    // freeport::any() gives the first entry, where nothing listens, so the recorder must move on
    // to the pooler's port after the failed connect.
    const QString ports = QStringLiteral("%1,%2").arg(freeport::any()).arg(pooler.port());
    QTemporaryDir folder;
    const QString iniPath = writeIni(folder, changed(fixture, {{QStringLiteral("Host"),
                                                                QStringLiteral("127.0.0.1,127.0.0.1")},
                                                               {QStringLiteral("Port"), ports}}));

    const QString error = record(iniPath, QTime(8, 0));

    QVERIFY2(error.isNull(), qPrintable(error));
    QCOMPARE(driveRows(fixture).size(), 2);
}

void TestHotStandby::readersUseTheStandbyAndTheRecorderTheNewPrimary()
{
    QTemporaryDir recorderFolder;
    // The fixture's string unchanged: it lists both servers and asks for no session attributes,
    // and it is reused for the runs after failover.
    const QString recorderIni = writeIni(recorderFolder, m_fixture->connectionString());
    const QString first = record(recorderIni, QTime(10, 0));
    QVERIFY2(first.isNull(), qPrintable(first));
    const QString onPrimary = driveRowsOn(*m_fixture, m_pair->primaryPort());
    // Compared right after the write, so the standby must already replay the new rows here.
    QCOMPARE(driveRowsOn(*m_fixture, m_pair->standbyPort()), onPrimary);

    // The viewer's day query on the standby that prefer-standby picks, as the viewer's window connects.
    QTemporaryDir viewerFolder;
    // Only Target Session Attrs is added; the host list stays that of both servers.
    const QString viewerIni = writeIni(viewerFolder, changed(*m_fixture, {{QStringLiteral("Target Session Attrs"),
                                                                            QStringLiteral("prefer-standby")}}));
    {
        CountingNotice notice;
        Database viewer;
        QVERIFY_THROWS_NO_EXCEPTION(configuration::OpenConfiguredConnection(viewer, notice, viewerIni));
        // true only on a server in recovery, which is the standby.
        QueryResult recovery = viewer.exec(QStringLiteral("SELECT pg_is_in_recovery()"));
        QVERIFY(recovery.next());
        QVERIFY2(recovery.value(0).toBool(), "the viewer reads from the primary");
        std::vector<DayRow> rows;
        QVERIFY_THROWS_NO_EXCEPTION(rows = DayQuery(viewer).run(recordedDay));
        // Every run in this case, including the 9:00 rows from aWriteReachesOnlyTheSessionAsked,
        // was recorded on recordedDay, so the day's rows equal the whole table's count.
        QCOMPARE(int(rows.size()), onPrimary.toInt());
        QVERIFY(recordedAt(rows, QTime(10, 0)));
    }

    // plattwart-report on a server that must be a standby.
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // With "standby" the report can connect only to a server in recovery; after failover no such
    // server is left.
    report.writeIni("[DB]\nProvider=" + changed(*m_fixture, {{QStringLiteral("Target Session Attrs"),
                                                              QStringLiteral("standby")}}).toUtf8() + '\n');
    // The day is passed in ISO form, "2008-03-07", while the report prints it as 07.03.2008.
    const ReportResult day = report.run({QStringLiteral("tag"), recordedDay.toString(Qt::ISODate)});
    QCOMPARE(day.errorOutput, QString());
    QCOMPARE(day.exitCode, 0);
    QVERIFY2(day.outputText().contains(machine + QStringLiteral("  07.03.2008  10:00  E")), day.output);

    QString output;
    // stopPrimary fills output with its messages; they are shown if it fails.
    QVERIFY2(m_pair->stopPrimary(output), qPrintable(output));
    // No server takes writes now: the recorder fails rather than write into the standby.
    const QString withoutPrimary = record(recorderIni, QTime(11, 0));
    // The message names read-write although recorderIni sets no Target Session Attrs: the recorder
    // asks for that session kind on its own.
    QVERIFY2(withoutPrimary.startsWith(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden "
                                                      "(gesucht wurde ein Server mit einer Sitzung der Art "
                                                      "„read-write“, Target Session Attrs): ")),
             qPrintable(withoutPrimary));
    // The standby still holds exactly the rows it had before the primary stopped.
    QCOMPARE(driveRowsOn(*m_fixture, m_pair->standbyPort()), onPrimary);

    QVERIFY2(m_pair->promoteStandby(output), qPrintable(output));
    // The same recorderIni now finds the promoted server among its hosts.
    const QString afterPromotion = record(recorderIni, QTime(12, 0));
    QVERIFY2(afterPromotion.isNull(), qPrintable(afterPromotion));
    // Counted on the standby port, now the only server, which grows by the usual two rows.
    QCOMPARE(driveRowsOn(*m_fixture, m_pair->standbyPort()).toInt(), onPrimary.toInt() + 2);

    // The readers' string reaches the new primary too, once no standby is left.
    CountingNotice notice;
    Database viewer;
    QVERIFY_THROWS_NO_EXCEPTION(configuration::OpenConfiguredConnection(viewer, notice, viewerIni));
    std::vector<DayRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = DayQuery(viewer).run(recordedDay));
    // The 12:00 run shows that the viewer now reads the promoted server.
    QVERIFY(recordedAt(rows, QTime(12, 0)));
}

QTEST_GUILESS_MAIN(TestHotStandby)
#include "tst_hotstandby.moc"
