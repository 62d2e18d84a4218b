/*
 * Tests that the viewer's keyboard shortcuts act wherever the focus sits, in the main window, the
 * overview and the history. Each test opens a viewer on the SQLite fixture through OPEN_VIEWER_ON,
 * shows it and waits until it is the active window, because shortcuts go by that window. Where a
 * test needs a certain widget focused, it focuses it and waits until QApplication reports it
 * before sending keys, so a key lands where a user's key would. Results are read from the grid's
 * row count, the clipboard, widget texts and QPointer values that turn null once a window is
 * deleted.
 */
#include "daymodel.h"
#include "filterline.h"
#include "historywindow.h"
#include "overviewfleet.h"
#include "overviewwindow.h"
#include "recordings.h"
#include "tfanzeige.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

// The viewer's keys where the focus is, on the platform the test runs on: registered once offscreen and
// once under Xvfb with xcb, where X11's line-editing bindings (Ctrl+U deletes the line) apply.
class TestViewerKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Set before any window opens, so every window the tests create carries this display name.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer")); }
    void overviewWhereverTheFocusIs_data();
    void overviewWhereverTheFocusIs();
    void findFocusesTheFilter_data();
    void findFocusesTheFilter();
    void refreshFromTheDatePicker();
    void escapeClosesOverviewAndHistory();
    void escapeInTheFilterClearsItFirst();
    void copyTakesTheFocusedWidgetsText();

private:
    // Held as a member, so it lives from before the first test to after the last.
    TemporarySettings m_settings;
};

namespace {

// In milliseconds; used only for the window system's wait in activate.
constexpr int activationTimeoutMs = 30000;

// Makes window the application's active window. The shortcuts go by it, and it may follow the window
// system's a little later; under the sanitizers on a loaded machine an X server without window manager took
// longer than the default five seconds.
bool activate(QWidget *window)
{
    window->activateWindow();
    // Both waits must succeed; the second uses qWaitFor's default timeout rather than
    // activationTimeoutMs.
    return QTest::qWaitForWindowActive(window, activationTimeoutMs)
        && QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Returns the widget so a caller can focus it and keep it in one expression; setFocus may take
// effect later, which is why callers then wait with QTRY_COMPARE on focusWidget.
QWidget *focusOn(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    return widget;
}

// Sends the keys to whichever widget holds the focus, and fails when none does.
void press(const QKeySequence &keys)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keySequence(focus, keys);
}

// Looks the overview up by object name among the window's children, so it is null while none is
// open.
OverviewWindow *openedOverview(const Tfanzeige &window)
{
    return window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
}

} // namespace

void TestViewerKeys::overviewWhereverTheFocusIs_data()
{
    // Each row names a widget of the main window by the object name that findChild looks up.
    QTest::addColumn<QString>("focus");
    QTest::newRow("date picker") << "datum";
    QTest::newRow("filter line") << "Filter";
    QTest::newRow("grid") << "DBGrid1";
}

// Ctrl+U in a line edit is DeleteCompleteLine under X11: the window claims it before the editor.
void TestViewerKeys::overviewWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    // A letter in the filter lets the later check show that Ctrl+U left the line alone, where
    // X11's DeleteCompleteLine would have emptied it.
    QTest::keyClicks(window.filterLine(), QStringLiteral("a"));
    auto *target = window.findChild<QWidget *>(focus);
    QVERIFY(target);
    focusOn(target);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Kept to show that opening the overview does not change the date picker's text.
    const QString shownDate = window.datum()->text();
    QTest::keyClick(target, Qt::Key_U, Qt::ControlModifier);

    OverviewWindow *overview = openedOverview(window);
    QVERIFY2(overview, "Ctrl+U did not open the overview");
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QCOMPARE(window.datum()->text(), shownDate);
    // The fixture opens on the reference day, and the overview opens on that same day.
    QCOMPARE(window.datum()->date(), overviewfleet::referenceDay);
    QCOMPARE(window.filterLine()->text(), QStringLiteral("a"));
    QCOMPARE(overview->referenceDay(), overviewfleet::referenceDay);
}

void TestViewerKeys::findFocusesTheFilter_data()
{
    // The filter line is no row here, since its focus is the result being checked.
    QTest::addColumn<QString>("focus");
    QTest::newRow("date picker") << "datum";
    QTest::newRow("grid") << "DBGrid1";
}

void TestViewerKeys::findFocusesTheFilter()
{
    QFETCH(QString, focus);
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    QWidget *target = focusOn(window.findChild<QWidget *>(focus));
    QTRY_COMPARE(QApplication::focusWidget(), target);
    press(QKeySequence::Find);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.filterLine()));
    QTest::keyClicks(window.filterLine(), QStringLiteral("BETA"));
    // Two of the day's seven rows remain after the typed text goes into the filter line that Find
    // focused.
    QCOMPARE(window.grid()->model()->rowCount(), 2);
}

void TestViewerKeys::refreshFromTheDatePicker()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    QCOMPARE(window.grid()->model()->rowCount(), 7);
    // The recording goes in through the connection, not the window, so only a reload can show it.
    QVERIFY_THROWS_NO_EXCEPTION(Recordings(data.connection).add("zeta", "C", overviewfleet::referenceDay, QTime(7, 0), 100, 10));
    focusOn(window.datum());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.datum()));
    press(QKeySequence::Refresh);
    // Compared at once, without QTRY, so the reload happens within the key press; seven rows
    // become eight.
    QCOMPARE(window.grid()->model()->rowCount(), 8);
    QCOMPARE(window.datum()->date(), overviewfleet::referenceDay);
}

void TestViewerKeys::escapeClosesOverviewAndHistory()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    window.overviewAction()->trigger();
    QPointer<OverviewWindow> overview = openedOverview(window);
    QVERIFY(overview);
    QVERIFY(activate(overview));
    // Return on the overview's table opens the history window.
    QTest::keyClick(overview->table(), Qt::Key_Return);
    QPointer<HistoryWindow> history = window.findChild<HistoryWindow *>();
    QVERIFY(history);
    QVERIFY(activate(history));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Waiting on the QPointer means waiting until the history is deleted, not just hidden.
    QTRY_VERIFY(!history);
    // Closing the history need not make the overview active again, so it is activated before its
    // Escape.
    QVERIFY(activate(overview));
    QTest::keyClick(overview->table(), Qt::Key_Escape);
    QTRY_VERIFY(!overview);
    QVERIFY(window.isVisible());
}

void TestViewerKeys::escapeInTheFilterClearsItFirst()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    window.overviewAction()->trigger();
    QPointer<OverviewWindow> overview = openedOverview(window);
    QVERIFY(overview);
    QVERIFY(activate(overview));
    press(QKeySequence::Find);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(overview->filterLine()));
    QTest::keyClicks(overview->filterLine(), QStringLiteral("d"));
    // The letter "d" leaves three of the seven rows.
    QCOMPARE(overview->table()->model()->rowCount(), 3);

    QTest::keyClick(overview->filterLine(), Qt::Key_Escape);
    // The first Escape only clears the filter: the overview stays and all seven rows come back.
    QVERIFY(overview->isVisible());
    QCOMPARE(overview->filterLine()->text(), QString());
    QCOMPARE(overview->table()->model()->rowCount(), 7);
    // With the filter already empty, Escape closes the overview.
    QTest::keyClick(overview->filterLine(), Qt::Key_Escape);
    QTRY_VERIFY(!overview);
}

// In the grid the copy keys take rows; in the filter line they stay the line's own.
void TestViewerKeys::copyTakesTheFocusedWidgetsText()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(activate(&window));
    QTableView *grid = window.grid();
    focusOn(grid);
    // The current cell is in row 3; copying takes that whole row, not just the cell.
    grid->setCurrentIndex(grid->model()->index(3, DayModel::Frei));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    press(QKeySequence::Copy);
    // A header line, then the row, tab-separated and ending in a newline, with dates and numbers
    // as the grid shows them.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("Server\tDatum\tZeit\tLaufwerk\tKapazitaet\tFrei\tProzent\n"
                            "beta\t30.06.2024\t06:00\tC\t200.000 MB\t10.000 MB\t5,00 %\n"));

    QTest::keyClicks(window.filterLine(), QStringLiteral("delta"));
    focusOn(window.filterLine());
    // Selects the first three letters of "delta", so only "del" is copied.
    window.filterLine()->setSelection(0, 3);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.filterLine()));
    press(QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("del"));
}

QTEST_MAIN(TestViewerKeys)
#include "tst_viewerkeys.moc"
