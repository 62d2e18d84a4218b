#include "historywindow.h"
#include "recordings.h"
#include "testdatabase.h"

#include <QAreaSeries>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

namespace {

const QDate picked(2024, 6, 30);

// alpha C: 400 days up to the picked day, free space falling by 100 MB a day from 150000 MB; on day -10
// the free space is NULL, and day -5 has an earlier run. alpha E: full 11 days after the picked day.
// beta C: three days only.
void fillFleet(Database &db)
{
    Recordings recordings(db);
    const QDate first = picked.addDays(-399);
    recordings.addDaily("alpha", "C", first, picked.addDays(-11), 200000, 150000, -100);
    recordings.add("alpha", "C", picked.addDays(-10), QTime(6, 0), 200000, std::nullopt);
    recordings.addDaily("alpha", "C", picked.addDays(-9), picked, 200000, 150000 - 100 * 390, -100);
    recordings.add("alpha", "C", picked.addDays(-5), QTime(5, 0), 200000, 1);
    recordings.add("alpha", "C", picked.addDays(1), QTime(6, 0), 200000, 1);
    recordings.add("alpha", "D", picked, QTime(6, 0), 900000, 5);
    recordings.addDaily("alpha", "E", picked.addDays(-9), picked, 2000, 1000, -50);
    recordings.addDaily("beta", "C", picked.addDays(-2), picked, 1000, 500, -10);
}

QLineSeries *series(const HistoryWindow &window, const QString &name)
{
    const auto *view = window.findChild<QChartView *>(QStringLiteral("Diagramm"));
    for (QAbstractSeries *series : view->chart()->series()) {
        if (series->name() == name)
            return qobject_cast<QLineSeries *>(series);
    }
    return nullptr;
}

// The band of the forecast's range.
QAreaSeries *band(const HistoryWindow &window)
{
    const auto *view = window.findChild<QChartView *>(QStringLiteral("Diagramm"));
    for (QAbstractSeries *series : view->chart()->series()) {
        if (series->objectName() == QLatin1String("Bereich"))
            return qobject_cast<QAreaSeries *>(series);
    }
    return nullptr;
}

QDateTimeAxis *dayAxis(const HistoryWindow &window)
{
    const auto *view = window.findChild<QChartView *>(QStringLiteral("Diagramm"));
    return qobject_cast<QDateTimeAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
}

QValueAxis *megabyteAxis(const HistoryWindow &window)
{
    const auto *view = window.findChild<QChartView *>(QStringLiteral("Diagramm"));
    return qobject_cast<QValueAxis *>(view->chart()->axes(Qt::Vertical).value(0));
}

qreal freeOn(const HistoryWindow &window, const QDate &day)
{
    const qreal x = qreal(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
    for (const QPointF &point : series(window, QStringLiteral("Frei"))->points()) {
        if (point.x() == x)
            return point.y();
    }
    return -1;
}

QString forecastText(const HistoryWindow &window)
{
    return window.findChild<QLabel *>(QStringLiteral("Prognose"))->text();
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranges_data();
    void ranges();
    void forecast_data() { TestDatabase::addEngineRows(); }
    void forecast();
};

void TestHistoryWindow::ranges_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("firstShown");

    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const char *name = TestDatabase::engineName(engine);
        QTest::addRow("%s 30 Tage", name) << engine << 0 << 30 << picked.addDays(-29);
        QTest::addRow("%s 90 Tage", name) << engine << 1 << 90 << picked.addDays(-89);
        QTest::addRow("%s 365 Tage", name) << engine << 2 << 365 << picked.addDays(-364);
        QTest::addRow("%s alles", name) << engine << 3 << 400 << picked.addDays(-399);
    }
}

void TestHistoryWindow::ranges()
{
    QFETCH(Database::Engine, engine);
    QFETCH(int, choice);
    QFETCH(int, days);
    QFETCH(QDate, firstShown);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database db;
    db.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(db.open());
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));

    std::unique_ptr<HistoryWindow> window;
    QVERIFY_THROWS_NO_EXCEPTION(window = std::make_unique<HistoryWindow>(db, "alpha", "C", picked));
    QCOMPARE(window->objectName(), QStringLiteral("Verlauf"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Verlauf"));
    QCOMPARE(window->range(), HistoryWindow::Range::Days90);
    QCOMPARE(series(*window, QStringLiteral("Kapazität"))->count(), 90);

    auto *range = window->findChild<QComboBox *>(QStringLiteral("Zeitraum"));
    QCOMPARE(range->count(), 4);
    range->setCurrentIndex(choice);
    QCOMPARE(int(window->range()), choice);
    QCOMPARE(series(*window, QStringLiteral("Kapazität"))->count(), days);
    // The day without a free space has no point on that line.
    QCOMPARE(series(*window, QStringLiteral("Frei"))->count(), days - 1);
    QCOMPARE(dayAxis(*window)->min().date(), firstShown);
    // 200000 MB capacity: five steps of 50000 MB.
    QCOMPARE(megabyteAxis(*window)->max(), 250000.0);
    QCOMPARE(megabyteAxis(*window)->tickCount(), 6);
    // The day's last recording counts, not the earlier run of that day.
    QCOMPARE(freeOn(*window, picked.addDays(-5)), 150000.0 - 100 * 394);
    // The forecast does not depend on the range shown.
    QCOMPARE(forecastText(*window), QStringLiteral("voraussichtlich voll am 06.07.2027 (in 1.101 Tagen)"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestHistoryWindow::forecast()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));

    std::unique_ptr<HistoryWindow> falling;
    QVERIFY_THROWS_NO_EXCEPTION(falling = std::make_unique<HistoryWindow>(db, "alpha", "C", picked));
    QLineSeries *line = series(*falling, QStringLiteral("Prognose"));
    QVERIFY(line->isVisible());
    QCOMPARE(line->pen().style(), Qt::DashLine);
    // From the picked day to the right edge, half of 90 days past the picked day, short of zero.
    QCOMPARE(line->count(), 2);
    QCOMPARE(line->at(0).y(), 150000.0 - 100 * 399);
    QCOMPARE(dayAxis(*falling)->max().date(), picked.addDays(45));
    QCOMPARE(line->at(1).y(), 150000.0 - 100 * 444);

    // Everything: 400 days shown, so the axis reaches 200 days past the picked day.
    falling->setRange(HistoryWindow::Range::Everything);
    QCOMPARE(dayAxis(*falling)->max().date(), picked.addDays(200));
    QCOMPARE(line->at(1).y(), 150000.0 - 100 * 599);

    // Full in 11 days: the line goes down to zero.
    std::unique_ptr<HistoryWindow> fast;
    QVERIFY_THROWS_NO_EXCEPTION(fast = std::make_unique<HistoryWindow>(db, "alpha", "E", picked));
    QCOMPARE(forecastText(*fast), QStringLiteral("voraussichtlich voll am 11.07.2024 (in 11 Tagen)"));
    QCOMPARE(series(*fast, QStringLiteral("Prognose"))->at(1).y(), 0.0);
    QCOMPARE(dayAxis(*fast)->max().date(), picked.addDays(11));
    // The range as a band: an exact line leaves it no width, its early edge down to zero on the day.
    QAreaSeries *range = band(*fast);
    QVERIFY(range && range->isVisible());
    QCOMPARE(range->lowerSeries()->at(1), QPointF(qreal(QDateTime(picked.addDays(11), QTime(0, 0)).toMSecsSinceEpoch()), 0.0));
    QCOMPARE(range->upperSeries()->at(1), range->lowerSeries()->at(1));
    QVERIFY(fast->findChild<QLabel *>(QStringLiteral("Grundlage"))->text().startsWith(QStringLiteral("Trend über ")));

    std::unique_ptr<HistoryWindow> young;
    QVERIFY_THROWS_NO_EXCEPTION(young = std::make_unique<HistoryWindow>(db, "beta", "C", picked));
    QCOMPARE(forecastText(*young), QStringLiteral("zu wenige Messungen"));
    QVERIFY(!series(*young, QStringLiteral("Prognose"))->isVisible());
    QVERIFY(!band(*young)->isVisible());
    QCOMPARE(young->findChild<QLabel *>(QStringLiteral("Grundlage"))->text(), QString());
    QCOMPARE(series(*young, QStringLiteral("Frei"))->count(), 3);
    QCOMPARE(dayAxis(*young)->max().date(), picked);

    std::unique_ptr<HistoryWindow> unknown;
    QVERIFY_THROWS_NO_EXCEPTION(unknown = std::make_unique<HistoryWindow>(db, "gamma", "Z", picked));
    QCOMPARE(series(*unknown, QStringLiteral("Kapazität"))->count(), 0);
    QCOMPARE(forecastText(*unknown), QStringLiteral("zu wenige Messungen"));
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
