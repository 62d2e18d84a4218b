#include "dayquery.h"
#include "drivehistory.h"
#include "fleetjudge.h"
#include "overviewquery.h"
#include "pgbouncer.h"
#include "recordings.h"
#include "testdatabase.h"
#include "thresholds.h"

#include <QTest>

namespace {

const QDate picked(2024, 6, 30);

// Qt's PostgreSQL driver numbers its named statements qpsqlpstmt_1, _2, … (hexadecimal) in every process.
constexpr int plantedStatements = 0x100;

// Leaves statements named as Qt's driver names its own on the pooler's server connection, as other programs
// of a site that use that driver do whose transactions it served before: the reads, which name none, must
// not meet them.
bool plantStatements(const QString &connectionString, QString &problem)
{
    Database other;
    other.setConnectionString(connectionString);
    problem = TestDatabase::thrownMessage([&] { other.open(); });
    if (!problem.isNull())
        return false;
    problem = TestDatabase::thrownMessage([&] {
        for (int i = 1; i <= plantedStatements; ++i)
            other.exec(QStringLiteral("PREPARE qpsqlpstmt_%1 AS SELECT 1").arg(i, 0, 16));
    });
    return problem.isNull();
}

} // namespace

// The viewer's reads (the day, a drive's history, the overview) through PgBouncer with one server connection that every client shares.
class TestPooledReads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dayAndHistory_data() { PgBouncer::addModeRows(); }
    void dayAndHistory();
};

void TestPooledReads::dayAndHistory()
{
    QFETCH(PgBouncer::PoolMode, mode);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PgBouncer pooler(mode, 1);
    PLATTWART_REQUIRE_TEST_DATABASE(pooler);
    {
        Database direct;
        direct.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(direct.open());
        Recordings recordings(direct);
        QVERIFY_THROWS_NO_EXCEPTION({
            recordings.addDaily("alpha", "C", picked.addDays(-9), picked, 1000, 500, -10);
            recordings.add("beta", "D", picked, QTime(7, 0), 2000, 100);
        });
    }
    const QString pooled = pooler.route(fixture.connectionString());
    QString problem;
    QVERIFY2(plantStatements(pooled, problem), qPrintable(problem));

    Database db;
    db.setConnectionString(pooled);
    QVERIFY_THROWS_NO_EXCEPTION(db.open());
    std::vector<DayRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = DayQuery(db).run(picked));
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].server, QStringLiteral("alpha"));
    QCOMPARE(rows[0].freeMb, std::optional<qint32>(410));
    QCOMPARE(rows[1].letter, QStringLiteral("D"));
    // The history twice over: each query a statement of its own, with its values bound.
    for (int run = 0; run < 2; ++run) {
        DriveDays days;
        QVERIFY_THROWS_NO_EXCEPTION(days = DriveHistory(db, "alpha", "C").days(picked.addDays(-4), picked));
        QCOMPARE(days.size(), 5);
        QCOMPARE(days.first().freeMb, std::optional<qint64>(450));
        QCOMPARE(days.last().freeMb, std::optional<qint64>(410));
    }
    std::vector<OverviewRow> overview;
    QVERIFY_THROWS_NO_EXCEPTION(overview = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(picked), picked));
    QCOMPARE(overview.size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(TestPooledReads)
#include "tst_pooledreads.moc"
