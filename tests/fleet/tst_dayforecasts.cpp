#include "dayforecasts.h"
#include "dayquery.h"
#include "drivehistory.h"
#include "fleetdatabase.h"
#include "overviewfleet.h"
#include "testdatabase.h"

#include <QTest>

// The forecasts of the day grid's tooltips, read with the day's rows in one go: what each drive's "Verlauf"
// forecasts, on both of the overview's paths, and nothing asked of the database afterwards.
class TestDayForecasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asTheHistoryForecasts_data() { FleetDatabase::addRows(); }
    void asTheHistoryForecasts();
    void drivesTheReadDoesNotKnow_data() { TestDatabase::addEngineRows(); }
    void drivesTheReadDoesNotKnow();
    void failedReadInEveryRow();
    void noRowsNoRead();
};

namespace {

const QLocale german(QLocale::German, QLocale::Germany);

DayRow recorded(const QString &machine, const QString &letter)
{
    return DayRow{machine, overviewfleet::referenceDay, QTime(6, 0), letter, 1000, 500, 50.0, std::nullopt};
}

} // namespace

void TestDayForecasts::asTheHistoryForecasts()
{
    FleetDatabase data;
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
    Database &db = data.connection;
    const QDate day = overviewfleet::referenceDay;
    std::vector<DayRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = DayQuery(db).run(day));
    // alpha:D has two recordings on the day.
    QCOMPARE(rows.size(), std::size_t(7));
    QStringList histories;
    for (const DayRow &row : rows) {
        Forecast history = Forecast::compute({}, day);
        QVERIFY_THROWS_NO_EXCEPTION(history = DriveHistory(db, row.server, row.letter).forecast(day));
        histories << history.toolTip(german);
    }

    const DayForecasts forecasts = DayForecasts::read(db, rows, day);
    db.close();
    QStringList tips;
    for (int row = 0; row < int(rows.size()); ++row)
        tips << forecasts.toolTip(row, german);
    QCOMPARE(tips, histories);
    QVERIFY2(tips.at(0).startsWith(QStringLiteral("Prognose: voraussichtlich voll am 12.07.2024 (in 12 Tagen)\n")),
             qPrintable(tips.at(0)));
    QVERIFY(forecasts.toolTip(-1, german).isEmpty());
    QVERIFY(forecasts.toolTip(int(rows.size()), german).isEmpty());
}

// A drive recorded after the read, or without a letter, has too few recordings, as its history would say.
void TestDayForecasts::drivesTheReadDoesNotKnow()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    const std::vector<DayRow> rows = {recorded("zeta", "Q"), recorded("beta", "C"), recorded("beta", QString())};
    const DayForecasts forecasts = DayForecasts::read(db, rows, overviewfleet::referenceDay);
    QCOMPARE(forecasts.toolTip(0, german), QStringLiteral("Prognose: zu wenige Messungen"));
    QVERIFY2(forecasts.toolTip(1, german).startsWith(QStringLiteral("Prognose: kein Rückgang\n")),
             qPrintable(forecasts.toolTip(1, german)));
    QCOMPARE(forecasts.toolTip(2, german), QStringLiteral("Prognose: zu wenige Messungen"));
}

void TestDayForecasts::failedReadInEveryRow()
{
    Database unopened;
    const DayForecasts forecasts =
        DayForecasts::read(unopened, {recorded("alpha", "C"), recorded("beta", "D")}, overviewfleet::referenceDay);
    const QString failed = forecasts.toolTip(0, german);
    QVERIFY2(failed.startsWith(QStringLiteral("Prognose: ")) && failed.size() > int(qstrlen("Prognose: "))
                 && failed != QStringLiteral("Prognose: zu wenige Messungen"),
             qPrintable(failed));
    QCOMPARE(forecasts.toolTip(1, german), failed);
}

// A day without rows reads nothing: the unopened database would fail.
void TestDayForecasts::noRowsNoRead()
{
    Database unopened;
    const DayForecasts forecasts = DayForecasts::read(unopened, {}, overviewfleet::referenceDay);
    QVERIFY(forecasts.toolTip(0, german).isEmpty());
}

QTEST_GUILESS_MAIN(TestDayForecasts)
#include "tst_dayforecasts.moc"
