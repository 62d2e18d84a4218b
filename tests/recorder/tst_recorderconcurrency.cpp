#include "pgbouncer.h"
#include "programfolder.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <vector>

// Recorders at once: a lock another session holds, twenty recorders on each engine, two hundred through a pooler.
class TestRecorderConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockHeldByAnotherSession_data();
    void lockHeldByAnotherSession();
    void twentyRecordersAtOnce_data() { TestDatabase::addEngineRows(); }
    void twentyRecordersAtOnce();
    void recordersAtOnceThroughPooler_data() { PgBouncer::addModeRows(); }
    void recordersAtOnceThroughPooler();
};

namespace {

// Starts recorders copies of the program at once and checks that each one recorded the disks under one
// Server row; a failure names the first one that failed.
void recordAtOnce(const TestDatabase &fixture, const ProgramFolder &folder, int recorders)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < recorders; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        folder.start(*processes.back(), {});
    }
    for (const auto &process : processes) {
        const Finished finished = ProgramFolder::finish(*process);
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
    }
    // One Server row; its ID need not be 1, since on PostgreSQL a recorder that lost the race for the
    // row has used up an identity value.
    const QStringList servers = serverRows(fixture);
    QCOMPARE(servers.size(), 1);
    const QString id = servers.first().section(QLatin1Char('|'), 0, 0);
    QCOMPARE(servers.first(), id + QLatin1Char('|') + machineName());
    const qsizetype disks = fixedDisks().size();
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT ServerID, count(*) FROM Laufwerke GROUP BY ServerID")),
             QStringList{QStringLiteral("%1|%2").arg(id).arg(recorders * disks)});
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Laufwerk, count(*) FROM Laufwerke GROUP BY Laufwerk")).size(), disks);
}

} // namespace

void TestRecorderConcurrency::lockHeldByAnotherSession_data()
{
    QTest::addColumn<QString>("options");       // the connection string's Options; empty: none
    QTest::addColumn<bool>("pooled");
    QTest::newRow("lock_timeout from Options") << QStringLiteral("-c lock_timeout=1s") << false;
    // A transaction pooler takes no startup options: the default bound is set inside the run's transaction.
    QTest::newRow("default through PgBouncer") << QString() << true;
}

// A lock that another session holds ends the run after lock_timeout, which the connection string can set.
void TestRecorderConcurrency::lockHeldByAnotherSession()
{
    QFETCH(QString, options);
    QFETCH(bool, pooled);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    std::unique_ptr<PgBouncer> pooler;
    if (pooled) {
        pooler = std::make_unique<PgBouncer>(PgBouncer::PoolMode::Transaction);
        PLATTWART_REQUIRE_TEST_DATABASE(*pooler);
    }
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    const QString server = pooler ? pooler->route(fixture.connectionString()) : fixture.connectionString();
    folder.writeIni(iniWith(server, QStringLiteral("Options"), options));
    LockingSession holder(fixture);
    QVERIFY(holder.locked);

    QElapsedTimer elapsed;
    elapsed.start();
    const Finished finished = folder.run();
    qInfo("lock held: the run ended after %lld ms", elapsed.elapsed());
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QStringLiteral("Eine andere Sitzung hält eine Sperre länger, als gewartet wird "
                                                          "(lock_timeout).")),
             qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QLatin1String("lock timeout")), qPrintable(finished.errorOutput));
    holder.database.close();
    QCOMPARE(serverRows(fixture), QStringList());
}

void TestRecorderConcurrency::twentyRecordersAtOnce()
{
    PLATTWART_FETCH_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    recordAtOnce(fixture, folder, 20);
}

// As a large site runs them: many recorders share the pooler's ten server connections.
void TestRecorderConcurrency::recordersAtOnceThroughPooler()
{
    QFETCH(PgBouncer::PoolMode, mode);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PgBouncer pooler(mode);
    PLATTWART_REQUIRE_TEST_DATABASE(pooler);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    // The pooler checks each login's password in its one thread; 200 processes starting at once on a
    // loaded machine may wait longer than the default connect timeout, which is not what this test judges.
    folder.writeIni(iniWith(pooler.route(fixture.connectionString()), QStringLiteral("Connect Timeout"),
                            QStringLiteral("120")));
    recordAtOnce(fixture, folder, 200);
}

QTEST_GUILESS_MAIN(TestRecorderConcurrency)
#include "tst_recorderconcurrency.moc"
