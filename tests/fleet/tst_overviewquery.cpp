#include "fleetjudge.h"
#include "inifile.h"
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
    void rowsInUrgencyOrder_data() { TestDatabase::addEngineRows(); }
    void rowsInUrgencyOrder();
    void thresholdsOfTheIni_data() { TestDatabase::addEngineRows(); }
    void thresholdsOfTheIni();
    void onlyDrivesRecordedByTheDay_data() { TestDatabase::addEngineRows(); }
    void onlyDrivesRecordedByTheDay();
};

namespace {

QString drive(const OverviewRow &row)
{
    return row.latest.server + QLatin1Char(':') + row.latest.laufwerk;
}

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
    PLATTWART_NO_ERROR(overviewfleet::add(db));
    const QDate day = overviewfleet::referenceDay;

    std::vector<OverviewRow> rows;
    PLATTWART_NO_ERROR(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(day), day));
    QStringList order;
    QStringList statuses;
    for (const OverviewRow &row : rows) {
        order.append(drive(row));
        statuses.append(Thresholds::statusText(row.status));
    }
    QCOMPARE(order, QStringList({"beta:D", "beta:C", "alpha:C", "gamma:C", "delta:E", "alpha:D", "epsilon:C"}));
    QCOMPARE(statuses, QStringList({"kritisch", "kritisch", "Warnung", "veraltet", "OK", "OK", "OK"}));

    const QLocale german(QLocale::German, QLocale::Germany);
    const OverviewRow &filling = rowOf(rows, "alpha:C");
    // The recording after the reference day does not count.
    QCOMPARE(filling.latest.datum, day);
    QCOMPARE(filling.latest.frei, Megabytes(60000));
    QCOMPARE(filling.daysLeft(), std::optional<int>(12));
    QCOMPARE(filling.fullOnText(), QStringLiteral("12.07.2024"));
    QCOMPARE(filling.trendText(german), QStringLiteral("-5.000,0 MB/Tag"));

    const OverviewRow &rising = rowOf(rows, "alpha:D");
    // The day's later recording.
    QCOMPARE(rising.latest.zeit, QTime(18, 0));
    QCOMPARE(rising.latest.prozent, std::optional<double>(46.0));
    QVERIFY(!rising.daysLeft());
    QCOMPARE(rising.fullOnText(), QStringLiteral("kein Rückgang"));
    QVERIFY2(rising.trendText(german).startsWith(QLatin1Char('+')), qPrintable(rising.trendText(german)));

    const OverviewRow &stale = rowOf(rows, "gamma:C");
    QCOMPARE(stale.latest.datum, day.addDays(-10));
    QCOMPARE(stale.latest.kapazitaet, Megabytes(80000));

    // The forecast starts again at the new capacity.
    const OverviewRow &resized = rowOf(rows, "delta:E");
    QCOMPARE(resized.latest.kapazitaet, Megabytes(200000));
    QCOMPARE(resized.daysLeft(), std::optional<int>(141));
    QCOMPARE(resized.forecast.firstDay(), day.addDays(-9));

    const OverviewRow &single = rowOf(rows, "epsilon:C");
    QCOMPARE(single.fullOnText(), QStringLiteral("zu wenige Messungen"));
    QVERIFY(single.trendText(german).isEmpty());
    QCOMPARE(rowOf(rows, "beta:C").latest.prozent, std::optional<double>(5.0));
}

void TestOverviewQuery::thresholdsOfTheIni()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    PLATTWART_NO_ERROR(overviewfleet::add(db));

    // beta:C has 10000 MB free, gamma's recorder may pause for two weeks, alpha:C's forecast no longer warns.
    const Thresholds thresholds = Thresholds::fromIni(IniFile::fromBytes(
        "[Schwellen]\nKritisch=10 %; 5000 MB\n[Schwellen gamma]\nAlter=14\n[Schwellen alpha:C]\nTage=7\n"));
    std::vector<OverviewRow> rows;
    PLATTWART_NO_ERROR(rows = FleetJudge(thresholds).judge(OverviewQuery(db).run(overviewfleet::referenceDay), overviewfleet::referenceDay));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "beta:C").status), QStringLiteral("Warnung"));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "gamma:C").status), QStringLiteral("OK"));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "alpha:C").status), QStringLiteral("OK"));
}

void TestOverviewQuery::onlyDrivesRecordedByTheDay()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    PLATTWART_NO_ERROR(overviewfleet::add(db));
    Recordings recordings(db);
    // A machine known but never recorded, a drive first recorded after the day, and a stale one of years ago.
    PLATTWART_NO_ERROR({
        recordings.machine("neu");
        recordings.add("epsilon", "F", overviewfleet::referenceDay.addDays(3), QTime(6, 0), 1000, 900);
        recordings.add("alt", "C", QDate(2019, 3, 1), QTime(6, 0), 1000, 900);
    });

    std::vector<OverviewRow> rows;
    PLATTWART_NO_ERROR(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(overviewfleet::referenceDay), overviewfleet::referenceDay));
    QCOMPARE(rows.size(), size_t(8));
    QCOMPARE(Thresholds::statusText(rowOf(rows, "alt:C").status), QStringLiteral("veraltet"));
    QCOMPARE(rowOf(rows, "alt:C").fullOnText(), QStringLiteral("zu wenige Messungen"));

    // Before any recording: no rows at all.
    const QDate before(2019, 2, 28);
    PLATTWART_NO_ERROR(rows = FleetJudge(Thresholds()).judge(OverviewQuery(db).run(before), before));
    QVERIFY(rows.empty());
}

QTEST_GUILESS_MAIN(TestOverviewQuery)
#include "tst_overviewquery.moc"
