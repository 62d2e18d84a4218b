#include "drivehistory.h"
#include "recordings.h"
#include "testdatabase.h"

#include <QTest>

namespace {

const QDate picked(2024, 6, 30);

} // namespace

class TestDriveHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void daysOfOneDrive_data() { TestDatabase::addEngineRows(); }
    void daysOfOneDrive();
    void forecastOfTheLastThirtyDays_data() { TestDatabase::addEngineRows(); }
    void forecastOfTheLastThirtyDays();
};

void TestDriveHistory::daysOfOneDrive()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);

    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        // Two runs on the 29th, the later one stored first: the day's last by time counts.
        recordings.add("alpha", "C", picked.addDays(-1), QTime(18, 30), 1000, 300);
        recordings.add("alpha", "C", picked.addDays(-1), QTime(6, 0), 1000, 310);
        recordings.add("alpha", "C", picked, QTime(6, 0), std::nullopt, std::nullopt);
        recordings.add("alpha", "C", picked.addDays(-3), QTime(6, 0), 1000, 330);
        recordings.add("alpha", "C", picked.addDays(-10), QTime(6, 0), 1000, 400);
        recordings.add("alpha", "C", picked.addDays(1), QTime(6, 0), 1000, 290);
        // Neither another drive of the machine nor the same letter of another machine.
        recordings.add("alpha", "D", picked, QTime(6, 0), 5000, 1);
        recordings.add("beta", "C", picked, QTime(6, 0), 7000, 2);
        recordings.add("beta", "C", picked.addDays(-2), QTime(6, 0), 7000, 3);
    });

    DriveDays days;
    QVERIFY_THROWS_NO_EXCEPTION(days = DriveHistory(db, "alpha", "C").days(picked.addDays(-3), picked));
    QCOMPARE(days.size(), 3);
    QCOMPARE(days[0].day, picked.addDays(-3));
    QCOMPARE(days[0].freeMb, std::optional<qint64>(330));
    QCOMPARE(days[1].day, picked.addDays(-1));
    QCOMPARE(days[1].capacityMb, std::optional<qint64>(1000));
    QCOMPARE(days[1].freeMb, std::optional<qint64>(300));
    QCOMPARE(days[2].day, picked);
    QVERIFY(!days[2].capacityMb);
    QVERIFY(!days[2].freeMb);

    // Without a first day: every recorded day up to the last one asked for.
    QVERIFY_THROWS_NO_EXCEPTION(days = DriveHistory(db, "alpha", "C").days(QDate(), picked.addDays(1)));
    QCOMPARE(days.size(), 5);
    QCOMPARE(days.first().day, picked.addDays(-10));
    QCOMPARE(days.last().day, picked.addDays(1));

    QVERIFY_THROWS_NO_EXCEPTION(days = DriveHistory(db, "gamma", "C").days(QDate(), picked));
    QVERIFY(days.isEmpty());
    // A name is a bound value, never SQL text.
    QVERIFY_THROWS_NO_EXCEPTION(days = DriveHistory(db, "x' OR '1'='1", "C").days(QDate(), picked));
    QVERIFY(days.isEmpty());
}

void TestDriveHistory::forecastOfTheLastThirtyDays()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);

    // Rising long ago, falling by 100 MB a day for the last 20 days: only the fall counts.
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "C", picked.addDays(-60), picked.addDays(-31),
                                           100000, 10000, 100));
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "C", picked.addDays(-19), picked, 100000, 50000, -100));

    Forecast forecast = Forecast::compute({}, picked);
    QVERIFY_THROWS_NO_EXCEPTION(forecast = DriveHistory(db, "alpha", "C").forecast(picked));
    QCOMPARE(forecast.firstDay(), picked.addDays(-19));
    QCOMPARE(forecast.text(QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("voraussichtlich voll am 24.10.2025 (in 481 Tagen)"));
}

QTEST_GUILESS_MAIN(TestDriveHistory)
#include "tst_drivehistory.moc"
