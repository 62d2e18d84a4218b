#include "historywindow.h"
#include "drivechartview.h"
#include "temporarysettings.h"
#include "recordings.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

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

const ChartLayout &layout(const HistoryWindow &window)
{
    return window.chart().chartLayout();
}

qsizetype points(const QList<QPolygonF> &runs)
{
    qsizetype count = 0;
    for (const QPolygonF &run : runs)
        count += run.size();
    return count;
}

qsizetype freePoints(const HistoryWindow &window)
{
    return points(layout(window).freeRuns) + layout(window).lonePoints.size();
}

qreal freeOn(const HistoryWindow &window, const QDate &day)
{
    for (const DriveDay &shown : layout(window).shownDays) {
        if (shown.day == day && shown.freeMb)
            return qreal(*shown.freeMb);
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
    void markedDay_data() { TestDatabase::addEngineRows(); }
    void markedDay();
    void zoom_data() { TestDatabase::addEngineRows(); }
    void zoom();
    void copyShownDays_data() { TestDatabase::addEngineRows(); }
    void copyShownDays();
    void thresholdsAndCapacity_data() { TestDatabase::addEngineRows(); }
    void thresholdsAndCapacity();

private:
    // Closed windows save their state there, never in the real home.
    TemporarySettings m_settings;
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
    // The chart is laid out at its shown size.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->objectName(), QStringLiteral("Verlauf"));
    // The title tells the windows of several drives apart in the task bar.
    QCOMPARE(window->windowTitle(), QStringLiteral("Verlauf – alpha C:"));
    QCOMPARE(window->range(), HistoryWindow::Range::Days90);
    QCOMPARE(points(layout(*window).capacityRuns), 90);

    auto *range = window->findChild<QComboBox *>(QStringLiteral("Zeitraum"));
    QCOMPARE(range->count(), 4);
    range->setCurrentIndex(choice);
    QCOMPARE(int(window->range()), choice);
    QCOMPARE(points(layout(*window).capacityRuns), days);
    // The day without a free space is a gap in that line.
    QCOMPARE(freePoints(*window), days - 1);
    QCOMPARE(layout(*window).freeRuns.size(), 2);
    QCOMPARE(layout(*window).first, firstShown);
    // The value axis fits the free space, the forecast and the thresholds (20 % of 200000 MB), not the
    // capacity: in GB of 1024 MB.
    QCOMPARE(layout(*window).unit, QStringLiteral("GB"));
    QCOMPARE(layout(*window).bottomMb, 0.0);
    QVERIFY(layout(*window).topMb >= 150000.0 - 100 * (400 - days));
    QVERIFY(layout(*window).topMb < 200000.0);
    // The day's last recording counts, not the earlier run of that day.
    QCOMPARE(freeOn(*window, picked.addDays(-5)), 150000.0 - 100 * 394);
    // The forecast does not depend on the range shown.
    QCOMPARE(forecastText(*window), QStringLiteral("voraussichtlich voll am 06.07.2027 (in 1.101 Tagen)"));
}

void TestHistoryWindow::forecast()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));

    std::unique_ptr<HistoryWindow> falling;
    QVERIFY_THROWS_NO_EXCEPTION(falling = std::make_unique<HistoryWindow>(db, "alpha", "C", picked));
    const QPolygonF &line = layout(*falling).forecastLine;
    QVERIFY(!line.isEmpty());
    QCOMPARE(line.first(), QPointF(layout(*falling).x(picked), layout(*falling).y(150000.0 - 100 * 399)));
    // Full in 1101 days, far beyond the range: the future takes no more room than twice the 90 days shown,
    // and the line ends on the right edge short of zero.
    QCOMPARE(layout(*falling).last, picked.addDays(2 * 89));
    QCOMPARE(line.last().x(), layout(*falling).plot.right());
    QVERIFY(line.last().y() < layout(*falling).y(0));

    // Everything: 400 days shown, so the axis reaches twice 399 days past the picked day.
    falling->setRange(HistoryWindow::Range::Everything);
    QCOMPARE(layout(*falling).last, picked.addDays(2 * 399));

    // Full in 11 days: the line goes down to zero, and the axis reaches past the range's late day.
    std::unique_ptr<HistoryWindow> fast;
    QVERIFY_THROWS_NO_EXCEPTION(fast = std::make_unique<HistoryWindow>(db, "alpha", "E", picked));
    QCOMPARE(forecastText(*fast), QStringLiteral("voraussichtlich voll am 11.07.2024 (in 11 Tagen)"));
    const ChartLayout &fastLayout = layout(*fast);
    QCOMPARE(fastLayout.forecastLine.last(), QPointF(fastLayout.x(picked.addDays(11)), fastLayout.y(0)));
    QVERIFY(fastLayout.last > picked.addDays(11));
    // The range as a band: an exact line leaves it no width, both edges down to zero on the day.
    QVERIFY(!fastLayout.band.isEmpty());
    QVERIFY(fastLayout.band.contains(QPointF(fastLayout.x(picked.addDays(11)), fastLayout.y(0))));
    QVERIFY(fast->findChild<QLabel *>(QStringLiteral("Grundlage"))->text().startsWith(QStringLiteral("Trend über ")));

    std::unique_ptr<HistoryWindow> young;
    QVERIFY_THROWS_NO_EXCEPTION(young = std::make_unique<HistoryWindow>(db, "beta", "C", picked));
    QCOMPARE(forecastText(*young), QStringLiteral("zu wenige Messungen"));
    QVERIFY(layout(*young).forecastLine.isEmpty());
    QVERIFY(layout(*young).band.isEmpty());
    QCOMPARE(layout(*young).message, QStringLiteral("3 Messungen – die Prognose braucht noch 4 Tage"));
    QCOMPARE(young->findChild<QLabel *>(QStringLiteral("Grundlage"))->text(), QString());
    QCOMPARE(freePoints(*young), 3);
    QCOMPARE(layout(*young).last, picked);

    std::unique_ptr<HistoryWindow> unknown;
    QVERIFY_THROWS_NO_EXCEPTION(unknown = std::make_unique<HistoryWindow>(db, "gamma", "Z", picked));
    QCOMPARE(points(layout(*unknown).capacityRuns), 0);
    QCOMPARE(layout(*unknown).message, QStringLiteral("keine Messungen"));
    QCOMPARE(forecastText(*unknown), QStringLiteral("zu wenige Messungen"));
}

// The mouse shows the day under it, and the left and right keys move that day.
void TestHistoryWindow::markedDay()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));
    HistoryWindow window(db, "alpha", "C", picked);
    window.setRange(HistoryWindow::Range::Days30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = window.findChild<DriveChartView *>(QStringLiteral("Diagramm"));
    // The move as the window system delivers it, without the enter and leave events of a moved cursor.
    const QPointF at(chart->chartLayout().x(picked.addDays(-5)), chart->chartLayout().plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);
    QCOMPARE(chart->markedText(), QStringLiteral("Di 25.06.2024: frei 110.600 MB (55,30 %), Kapazität 200.000 MB"));
    chart->setFocus();
    QTest::keyClick(chart, Qt::Key_Right);
    QVERIFY(chart->markedText().startsWith(QStringLiteral("Mi 26.06.2024: frei 110.500 MB")));
    QTest::keyClick(chart, Qt::Key_Left);
    QTest::keyClick(chart, Qt::Key_Left);
    QVERIFY(chart->markedText().startsWith(QStringLiteral("Mo 24.06.2024: ")));
    // The day without a free space shows it empty.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(chart, Qt::Key_Left);
    QCOMPARE(chart->markedText(), QStringLiteral("Do 20.06.2024: frei  (0,00 %), Kapazität 200.000 MB"));
}

// A dragged span zooms in; Esc or a double click goes back, and Esc unzoomed closes the window.
void TestHistoryWindow::zoom()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));
    HistoryWindow window(db, "alpha", "C", picked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *chart = window.findChild<DriveChartView *>(QStringLiteral("Diagramm"));
    const auto at = [chart](const QDate &day) {
        return QPoint(int(std::lround(chart->chartLayout().x(day))), int(chart->chartLayout().plot.center().y()));
    };
    const QDate unzoomedLast = chart->chartLayout().last;
    QTest::mousePress(chart, Qt::LeftButton, {}, at(picked.addDays(-60)));
    QTest::mouseMove(chart, at(picked.addDays(-40)));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(picked.addDays(-20)));
    QVERIFY(chart->isZoomed());
    QCOMPARE(chart->chartLayout().first, picked.addDays(-60));
    QCOMPARE(chart->chartLayout().last, picked.addDays(-20));
    QCOMPARE(points(chart->chartLayout().capacityRuns), 41);
    // A second zoom, then back one at a time.
    QTest::mousePress(chart, Qt::LeftButton, {}, at(picked.addDays(-50)));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(picked.addDays(-30)));
    QCOMPARE(chart->chartLayout().first, picked.addDays(-50));
    QTest::mouseDClick(chart, Qt::LeftButton, {}, at(picked.addDays(-40)));
    QCOMPARE(chart->chartLayout().first, picked.addDays(-60));
    // The thresholds read again with each overview, unchanged, keep the zoom.
    window.setThresholds(Thresholds());
    QVERIFY(chart->isZoomed());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!chart->isZoomed());
    QCOMPARE(chart->chartLayout().first, picked.addDays(-89));
    QCOMPARE(chart->chartLayout().last, unzoomedLast);
    QVERIFY(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
}

// "Kopieren": the shown days as the day grid copies its rows.
void TestHistoryWindow::copyShownDays()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));
    HistoryWindow window(db, "alpha", "C", picked);
    window.setRange(HistoryWindow::Range::Days30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("Kopieren")), Qt::LeftButton);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.first(), QStringLiteral("Server\tDatum\tLaufwerk\tKapazitaet\tFrei\tProzent"));
    QCOMPARE(lines[1], QStringLiteral("alpha\t01.06.2024\tC\t200.000 MB\t113.000 MB\t56,50 %"));
    QCOMPARE(lines.last(), QStringLiteral("alpha\t30.06.2024\tC\t200.000 MB\t110.100 MB\t55,05 %"));
}

// The drive's thresholds as lines; "mit Kapazität" shows the whole disk and is remembered.
void TestHistoryWindow::thresholdsAndCapacity()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(fillFleet(db));
    {
        HistoryWindow window(db, "alpha", "C", picked);
        QCOMPARE(layout(window).thresholds.size(), 2);
        QCOMPARE(layout(window).thresholds[0].label, QStringLiteral("Warnung 20 %"));
        QCOMPARE(layout(window).thresholds[0].y, layout(window).y(40000));
        QCOMPARE(layout(window).thresholds[1].label, QStringLiteral("Kritisch 10 %"));
        window.findChild<QCheckBox *>(QStringLiteral("mitKapazitaet"))->setChecked(true);
        QVERIFY(layout(window).topMb >= 200000.0);
        window.show();
        window.close();
    }
    HistoryWindow again(db, "alpha", "C", picked);
    QVERIFY(again.findChild<QCheckBox *>(QStringLiteral("mitKapazitaet"))->isChecked());
    QVERIFY(layout(again).topMb >= 200000.0);
}

QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
