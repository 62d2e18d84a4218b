/*
 * Tests OverviewQuery on the fixture fleet: each test opens a test database, fills it through
 * overviewfleet::add or Recordings, reads the drive facts for a day and, in most tests, judges
 * them with FleetJudge under default or ini-made thresholds. The checks cover the order and status
 * of the judged rows, the latest recording chosen per drive, the forecasts and their German texts,
 * and which drives appear at all for a given day. The last test compares the query's forecasts
 * with those DriveHistory computes, for drives whose cleanups need a longer window.
 */
#include "fleetjudge.h"
#include "inifile.h"
#include "drivehistory.h"
#include "overviewfleet.h"
#include "overviewquery.h"
#include "recordings.h"
#include "testdatabase.h"
#include "thresholds.h"

#include <QTest>

class TestOverviewQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test takes the same rows from TestDatabase::addEngineRows, which
    // PLATTWART_OPEN_TEST_DATABASE then uses to open its database.
    void rowsInUrgencyOrder_data() { TestDatabase::addEngineRows(); }
    void rowsInUrgencyOrder();
    void thresholdsOfTheIni_data() { TestDatabase::addEngineRows(); }
    void thresholdsOfTheIni();
    void onlyDrivesRecordedByTheDay_data() { TestDatabase::addEngineRows(); }
    void onlyDrivesRecordedByTheDay();
    void longWindowWhereACleanupNeedsIt_data() { TestDatabase::addEngineRows(); }
    void longWindowWhereACleanupNeedsIt();
};

namespace {

// The "server:letter" key by which rows are looked up and their order is compared.
QString drive(const OverviewRow &row)
{
    return row.latest.server + QLatin1Char(':') + row.latest.letter;
}

// Returns the first row with that key; with none, qFatal aborts the whole run instead of failing
// one check.
const OverviewRow &rowOf(const std::vector<OverviewRow> &rows, const QString &name)
{
    for (const OverviewRow &row : rows) {
        if (drive(row) == name)
            return row;
    }
    qFatal("no row %s", qPrintable(name));
}

} // namespace

void TestOverviewQuery::rowsInUrgencyOrder()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    const QDate day = overviewfleet::referenceDay;

    std::vector<OverviewRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(day), day));
    QStringList order;
    QStringList statuses;
    for (const OverviewRow &row : rows) {
        order.append(drive(row));
        statuses.append(Thresholds::statusText(row.status));
    }
    // Rows come ordered by status from kritisch down to OK, and the order within one status is
    // compared too.
    QCOMPARE(order, QStringList({"beta:D", "beta:C", "alpha:C", "gamma:C", "delta:E", "alpha:D", "epsilon:C"}));
    QCOMPARE(statuses, QStringList({"kritisch", "kritisch", "Warnung", "veraltet", "OK", "OK", "OK"}));

    const QLocale german(QLocale::German, QLocale::Germany);
    const OverviewRow &filling = rowOf(rows, "alpha:C");
    // The recording after the reference day does not count.
    QCOMPARE(filling.latest.day, day);
    QCOMPARE(filling.latest.freeMb, Megabytes(60000));
    // 60000 MB free, falling 5000 MB a day: 60000 / 5000 = 12 days, which is the full date shown.
    QCOMPARE(filling.daysLeft(), std::optional<int>(12));
    QCOMPARE(filling.fullOnText(), QStringLiteral("12.07.2024"));
    // German number format: dot for thousands, comma for decimals.
    QCOMPARE(filling.trendText(german), QStringLiteral("-5.000,0 MB/Tag"));

    const OverviewRow &rising = rowOf(rows, "alpha:D");
    // The day's later recording.
    QCOMPARE(rising.latest.time, QTime(18, 0));
    QCOMPARE(rising.latest.freePercent, std::optional<double>(46.0));
    // A rising drive has no days left, so the full text says there is no decline and the trend
    // carries a plus sign.
    QVERIFY(!rising.daysLeft());
    QCOMPARE(rising.fullOnText(), QStringLiteral("kein Rückgang"));
    QVERIFY2(rising.trendText(german).startsWith(QLatin1Char('+')), qPrintable(rising.trendText(german)));

    const OverviewRow &stale = rowOf(rows, "gamma:C");
    QCOMPARE(stale.latest.day, day.addDays(-10));
    QCOMPARE(stale.latest.capacityMb, Megabytes(80000));

    // The forecast starts again at the new capacity.
    const OverviewRow &resized = rowOf(rows, "delta:E");
    QCOMPARE(resized.latest.capacityMb, Megabytes(200000));
    // The forecast counts only the days since the capacity became 200000 MB, nine days before the
    // reference day.
    QCOMPARE(resized.daysLeft(), std::optional<int>(141));
    QCOMPARE(resized.forecast.firstDay(), day.addDays(-9));

    const OverviewRow &single = rowOf(rows, "epsilon:C");
    QCOMPARE(single.fullOnText(), QStringLiteral("zu wenige Messungen"));
    // With too few recordings there is no trend, so the trend text is empty.
    QVERIFY(single.trendText(german).isEmpty());
    QCOMPARE(rowOf(rows, "beta:C").latest.freePercent, std::optional<double>(5.0));
}

void TestOverviewQuery::thresholdsOfTheIni()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));

    // beta:C has 10000 MB free, gamma's recorder may pause for two weeks, alpha:C's forecast no longer warns.
    const Thresholds thresholds = Thresholds::fromIni(IniFile::fromBytes(
        "[Schwellen]\nKritisch=10 %; 5000 MB\n[Schwellen gamma]\nAlter=14\n[Schwellen alpha:C]\nTage=7\n"));
    std::vector<OverviewRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = FleetJudge(thresholds).judge(OverviewQuery(db).run(overviewfleet::referenceDay), overviewfleet::referenceDay));
    // Under these limits beta:C's 10000 MB drops from kritisch to Warnung, compared with the
    // default thresholds used above.
    QCOMPARE(Thresholds::statusText(rowOf(rows, "beta:C").status), QStringLiteral("Warnung"));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "gamma:C").status), QStringLiteral("OK"));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "alpha:C").status), QStringLiteral("OK"));
}

void TestOverviewQuery::onlyDrivesRecordedByTheDay()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    Recordings recordings(db);
    // A machine known but never recorded, a drive first recorded after the day, and a stale one of years ago.
    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.machine("neu");
        recordings.add("epsilon", "F", overviewfleet::referenceDay.addDays(3), QTime(6, 0), 1000, 900);
        recordings.add("alt", "C", QDate(2019, 3, 1), QTime(6, 0), 1000, 900);
    });

    std::vector<OverviewRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(overviewfleet::referenceDay), overviewfleet::referenceDay));
    // Seven fixture drives plus alt:C; the machine "neu" has no recordings and epsilon:F was first
    // recorded after the day, so neither adds a row.
    QCOMPARE(rows.size(), size_t(8));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "alt:C").status), QStringLiteral("veraltet"));
    QCOMPARE(rowOf(rows, "alt:C").fullOnText(), QStringLiteral("zu wenige Messungen"));

    // Before any recording: no rows at all.
    const QDate before(2019, 2, 28);
    // 2019-02-28 comes before the earliest recording of 2019-03-01, so no drive has a latest
    // recording.
    QVERIFY_THROWS_NO_EXCEPTION(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(before), before));
    QVERIFY(rows.empty());
}

QTEST_GUILESS_MAIN(TestOverviewQuery)
#include "tst_overviewquery.moc"

// A drive purged monthly shows its rhythm only over 90 days: the overview reads them for it and forecasts as
// "Verlauf" does; a steady drive beside it keeps its 45 days.
void TestOverviewQuery::longWindowWhereACleanupNeedsIt()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    const QDate day(2024, 6, 30);
    Recordings recordings(db);
    // 1 GB a day, 20 GB back every 30 days, the last purge 29 days ago: one in the 45 days, two in the 90.
    for (int cycle = 0; cycle < 3; ++cycle) {
        // The cycles start on day-89, day-59 and day-29 at 90000, 80000 and 70000 MB; cycle 0 ends
        // on day-60 at 61000 MB, so day-59 jumps back by 19000 MB; the last cycle is cut off at
        // the reference day.
        const QDate from = day.addDays(-89 + 30 * cycle);
        QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "C", from, std::min(from.addDays(29), day), 100000,
                                               90000 - 10000 * cycle, -1000));
    }
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "D", day.addDays(-89), day, 100000, 90000, -500));

    std::vector<DriveFacts> facts;
    QVERIFY_THROWS_NO_EXCEPTION(facts = OverviewQuery(db).run(day));
    QCOMPARE(facts.size(), size_t(2));
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const DriveFacts &drive : facts) {
        // Gives history a value so that the call inside the macro can assign to it.
        Forecast history = Forecast::compute({}, day);
        QVERIFY_THROWS_NO_EXCEPTION(history = DriveHistory(db, drive.latest.server, drive.latest.letter).forecast(day));
        QCOMPARE(drive.forecast.text(german), history.text(german));
        QCOMPARE(drive.forecast.basisText(german), history.basisText(german));
    }
    // The order of the facts is not assumed; drive C is picked out by its letter.
    const DriveFacts &purged = facts[0].latest.letter == QLatin1String("C") ? facts[0] : facts[1];
    const DriveFacts &steady = facts[0].latest.letter == QLatin1String("C") ? facts[1] : facts[0];
    QCOMPARE(purged.forecast.basisText(german), QStringLiteral("Trend über 90 Tage, 2 Bereinigungen herausgerechnet"));
    QCOMPARE(steady.forecast.basisText(german), QStringLiteral("Trend über 45 Tage"));
}
