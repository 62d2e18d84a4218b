/*
 * Tests the day grid of Tfanzeige and the HistoryWindow it opens. Low drives get a background
 * colour and a fullness forecast in their tooltip, and Enter or a double-click on a row opens that
 * drive's history. Each test writes its readings through Recordings before it builds the window,
 * because the window reads the day's rows when it is constructed and again only on refresh.
 * History windows are children of the viewer with the object name "Verlauf", so openHistories can
 * list them by title. The TemporarySettings member redirects the settings the windows save when
 * they close.
 */
#include "tfanzeige.h"
#include "alertcolours.h"
#include "daymodel.h"
#include "historywindow.h"
#include "recordings.h"
#include "temporarysettings.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QtTest>

// The viewer's day grid and the window "Verlauf": low drives marked, a row opening its drive's history.
class TestTfanzeigeVerlauf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set once for the whole run, before any test builds a window.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer")); }
    // addEngineRows gives each test one run per database engine; only lowDrivesAndHistory fetches
    // the engine itself, the other two open theirs through PLATTWART_OPEN_TEST_DATABASE.
    void lowDrivesAndHistory_data() { TestDatabase::addEngineRows(); }
    void lowDrivesAndHistory();
    void oneHistoryPerDrive_data() { TestDatabase::addEngineRows(); }
    void oneHistoryPerDrive();
    void tooltipReadWithTheDay_data() { TestDatabase::addEngineRows(); }
    void tooltipReadWithTheDay();

private:
    // Closed windows save their state there, never in the real home.
    TemporarySettings m_settings;
};

namespace {

// The history windows open on window, by their titles.
QStringList openHistories(const Tfanzeige &window)
{
    QStringList titles;
    // Only children of the viewer named "Verlauf" count, in their child order; after close() a
    // window may stay in this list for a while, which is why callers poll with QTRY.
    for (const HistoryWindow *history : window.findChildren<HistoryWindow *>(QStringLiteral("Verlauf")))
        titles << history->windowTitle();
    return titles;
}

void doubleClickRow(const Tfanzeige &window, int row)
{
    // The Laufwerk cell of the row, in viewport coordinates; the row must be scrolled into view
    // for the click to land on it.
    const QRect cell = window.grid()->visualRect(window.grid()->model()->index(row, DayModel::Laufwerk));
    // A real double-click starts with a press on the same cell, which the view checks before it activates.
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

void TestTfanzeigeVerlauf::lowDrivesAndHistory()
{
    // The engine comes from the data row; the fixture, the Database and the ini folder all live
    // until the test ends.
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QTemporaryDir folder;
    Database db;
    db.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(db.open());

    // Today's rows, sorted by drive: C 5 % free and falling, D 15 %, E 60 %.
    const QDate today = QDate::currentDate();
    // Worked example for C: 140 free on the first of ten days and 10 less each day leaves 140 −
    // 9·10 = 50 of 1000 today, that is 5 %, and at 10 a day it is full in 5 days.
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.addDaily("alpha", "C", today.addDays(-9), today, 1000, 140, -10);
        recordings.add("alpha", "D", today, QTime(6, 0), 1000, 150);
        recordings.add("alpha", "E", today, QTime(6, 0), 1000, 600);
    });

    // The window is built from an ini written into the temporary folder that points at the
    // fixture's database.
    Tfanzeige window(fixture.writeIni(folder.path()));
    window.show();
    // Exposure is needed before the later clicks, which depend on real cell geometry.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QAbstractItemModel *grid = window.grid()->model();
    // One row per drive, in drive order C, D, E.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->index(0, DayModel::Prozent).data(Qt::BackgroundRole), QVariant(alertcolours::critical()));
    QCOMPARE(grid->index(1, DayModel::Prozent).data(Qt::BackgroundRole), QVariant(alertcolours::warning()));
    // A drive above both limits has no background role at all, not a neutral colour.
    QVERIFY(!grid->index(2, DayModel::Prozent).data(Qt::BackgroundRole).isValid());
    // The percentage is shown with a decimal comma and two places.
    QCOMPARE(grid->index(0, DayModel::Prozent).data().toString(), QStringLiteral("5,00 %"));
    // Only the tooltip's first line holds the forecast; its date is today plus the 5 days worked
    // out above.
    QCOMPARE(grid->index(0, DayModel::Frei).data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Prognose: voraussichtlich voll am %1 (in 5 Tagen)")
                 .arg(today.addDays(5).toString(QStringLiteral("dd.MM.yyyy"))));

    // Enter on the first row.
    window.grid()->setCurrentIndex(grid->index(0, DayModel::Server));
    // Return acts on the current row, row 0 here, so the history opens for C.
    QTest::keyClick(window.grid(), Qt::Key_Return);
    QCOMPARE(openHistories(window), QStringList{QStringLiteral("Verlauf – alpha C:")});
    auto *history = window.findChild<HistoryWindow *>(QStringLiteral("Verlauf"));
    QVERIFY(history->isVisible());
    // The history's "Prognose" label holds the same forecast as the grid tooltip, without the
    // "Prognose: " prefix that mid() strips off.
    QCOMPARE(history->findChild<QLabel *>(QStringLiteral("Prognose"))->text(),
             grid->index(0, DayModel::Frei).data(Qt::ToolTipRole).toString().section(QLatin1Char('\n'), 0, 0).mid(int(qstrlen("Prognose: "))));
    history->close();
    // Polled, because the closed window leaves the viewer's children only once events have run.
    QTRY_VERIFY(openHistories(window).isEmpty());

    // A double-click on the second row.
    const QRect cell = window.grid()->visualRect(grid->index(1, DayModel::Laufwerk));
    QTest::mouseClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    // The same press-then-double-click sequence as doubleClickRow, on row 1 (drive D).
    QTest::mouseDClick(window.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(openHistories(window), QStringList{QStringLiteral("Verlauf – alpha D:")});
}

void TestTfanzeigeVerlauf::oneHistoryPerDrive()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    const QDate today = QDate::currentDate();
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        recordings.add("alpha", "C", today, QTime(6, 0), 1000, 500);
        recordings.add("alpha", "D", today, QTime(6, 0), 1000, 600);
    });
    QTemporaryDir folder;
    Tfanzeige window(fixture.writeIni(folder.path()));
    window.show();
    // The viewer must be the active window, because the test compares QApplication::activeWindow()
    // from here on.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    const QString driveC = QStringLiteral("Verlauf – alpha C:");
    doubleClickRow(window, 0);
    QCOMPARE(openHistories(window), QStringList{driveC});
    auto *history = window.findChild<HistoryWindow *>(QStringLiteral("Verlauf"));
    // A newly opened history takes the focus.
    QTRY_COMPARE(QApplication::activeWindow(), history);

    // Asked again, by mouse or key, while the viewer's window is in front: the same window comes forward.
    for (int time = 0; time < 3; ++time) {
        window.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        if (time == 2) {
            window.grid()->setCurrentIndex(window.grid()->model()->index(0, DayModel::Server));
            QTest::keyClick(window.grid(), Qt::Key_Return);
        } else {
            doubleClickRow(window, 0);
        }
        QCOMPARE(openHistories(window), QStringList{driveC});
        // The same object: a second request raises the existing window and creates none.
        QCOMPARE(window.findChild<HistoryWindow *>(QStringLiteral("Verlauf")), history);
        QTRY_COMPARE(QApplication::activeWindow(), history);
    }

    // Another drive has a window of its own; a closed one opens anew.
    doubleClickRow(window, 1);
    // A window per drive, listed in the order they were opened.
    QCOMPARE(openHistories(window), (QStringList{driveC, QStringLiteral("Verlauf – alpha D:")}));
    history->close();
    doubleClickRow(window, 0);
    // Polled, because the closed C window goes away after events run, while the new C window
    // appears at once.
    QTRY_COMPARE(openHistories(window).size(), 2);
    QVERIFY(openHistories(window).contains(driveC));
}

// The tooltips' forecasts are read with the day's rows: hovering asks nothing of the database, F5 reads
// both again.
void TestTfanzeigeVerlauf::tooltipReadWithTheDay()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    const QDate today = QDate::currentDate();
    Recordings recordings(db);
    // 190 free falling by 10 a day over ten days leaves 100 of 1000 today, so the forecast says
    // full on a later date.
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "C", today.addDays(-9), today, 1000, 190, -10));
    QTemporaryDir folder;
    // Never shown: the grid is filled when the window is constructed.
    Tfanzeige window(fixture.writeIni(folder.path()));
    const QAbstractItemModel *grid = window.grid()->model();
    QCOMPARE(grid->rowCount(), 1);
    const QString falling = grid->index(0, DayModel::Frei).data(Qt::ToolTipRole).toString();
    QVERIFY2(falling.startsWith(QStringLiteral("Prognose: voraussichtlich voll am ")), qPrintable(falling));

    // A new reading at 23:00 with nothing free; the tooltip must not change until a refresh.
    QVERIFY_THROWS_NO_EXCEPTION(recordings.add("alpha", "C", today, QTime(23, 0), 1000, 0));
    QCOMPARE(grid->index(0, DayModel::Frei).data(Qt::ToolTipRole).toString(), falling);
    window.refreshAction()->trigger();
    // After F5 the day has two rows for C: the earlier reading and the one at 23:00.
    QCOMPARE(grid->rowCount(), 2);
    for (int row = 0; row < grid->rowCount(); ++row) {
        // The forecast belongs to the drive, so every row of C gets it, and it also appears on the
        // Server column.
        QCOMPARE(grid->index(row, DayModel::Server).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Prognose: bereits voll"));
    }
}

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestTfanzeigeVerlauf)
#include "tst_tfanzeigeverlauf.moc"
