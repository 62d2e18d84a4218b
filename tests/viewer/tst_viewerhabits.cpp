/*
 * Tests everyday behaviour of the day grid and OverviewWindow. The overview fits its columns on
 * the screen and opens most urgent first, a selected row keeps its status colour, and Enter and
 * Down work in the filter line. It also checks that several rows copy, that the first context menu
 * action opens a history, and that headers and status cells carry tooltips. Data-driven tests take
 * the window name "Tag" or "Uebersicht" and reach the table and filter through tableOf and
 * filterOf. tableOf opens the overview but filterOf only looks it up, so tableOf must be called
 * first. The last two tests build models without a viewer.
 */
#include "alertcolours.h"
#include "daymodel.h"
#include "filterline.h"
#include "gridcopy.h"
#include "historywindow.h"
#include "overviewfleet.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "tfanzeige.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <memory>

// The viewer's habits of every morning: the overview opens with every column in sight, on the screen, most
// urgent first; the selection keeps a row's status colour; Enter and Down in the filter line; several rows
// copied; "Verlauf öffnen" in the context menus; titles and status cells explain themselves. Registered
// offscreen and under Xvfb with xcb.
class TestViewerHabits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer")); }
    // Fresh settings before each test and data row, so a saved sort or size from one test cannot
    // change the next.
    void init() { m_settings = std::make_unique<TemporarySettings>(); }
    void everyColumnInSightOnTheScreen();
    void sortLastsUntilTheOverviewCloses();
    void selectionKeepsTheStatusColour();
    void enterInTheFilterOpensTheFirstRow_data();
    void enterInTheFilterOpensTheFirstRow();
    void downMovesIntoTheTable_data();
    void downMovesIntoTheTable();
    void overviewCopiesSeveralRows();
    void contextMenusOpenTheHistory_data();
    void contextMenusOpenTheHistory();
    void titlesExplainThemselves();
    void statusCellsSayWhy();
    void filesBringTheStatus();

private:
    std::unique_ptr<TemporarySettings> m_settings;
};

namespace {

OverviewWindow *openOverview(const Tfanzeige &window)
{
    window.overviewAction()->trigger();
    return window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
}

// The table of the window named: the day grid, or the overview's.
QTableView *tableOf(const Tfanzeige &window, const QString &name)
{
    // Any name other than "Tag" opens the overview, so its table is returned.
    if (name == QLatin1String("Tag"))
        return window.grid();
    OverviewWindow *overview = openOverview(window);
    return overview ? overview->table() : nullptr;
}

FilterLine *filterOf(const Tfanzeige &window, const QString &name)
{
    if (name == QLatin1String("Tag"))
        return window.filterLine();
    // Only a lookup: null unless tableOf has already opened the overview.
    OverviewWindow *overview = window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    return overview ? overview->filterLine() : nullptr;
}

// Two rows, so each data-driven test runs once on each window.
void addWindowRows()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("day grid") << "Tag";
    QTest::newRow("overview") << "Uebersicht";
}

} // namespace

void TestViewerHabits::everyColumnInSightOnTheScreen()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    const QTableView *table = overview->table();
    const QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < OverviewModel::ColumnCount; ++column) {
        // Each column's right edge in viewport coordinates must lie inside the visible width.
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        QVERIFY2(right <= table->viewport()->width(),
                 qPrintable(QStringLiteral("column %1 ends at %2 of %3").arg(column).arg(right).arg(table->viewport()->width())));
    }
    // No horizontal scrolling at all, not merely columns that happen to fit.
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    // The whole window, not only its columns, lies inside the screen's available area.
    const QRect screen = overview->screen()->availableGeometry();
    QVERIFY2(screen.contains(overview->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(overview->x()).arg(overview->y())
                            .arg(overview->width()).arg(overview->height())));
}

void TestViewerHabits::sortLastsUntilTheOverviewCloses()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    overview->table()->sortByColumn(OverviewModel::Frei, Qt::DescendingOrder);
    // A refresh alone keeps the clicked sort; only closing drops it.
    overview->refresh();
    QCOMPARE(overview->table()->horizontalHeader()->sortIndicatorSection(), int(OverviewModel::Frei));
    overview->close();
    // Polled until the closed overview has left the viewer's children, so the next open builds a
    // new one.
    QTRY_VERIFY(!window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht")));

    overview = openOverview(window);
    QVERIFY(overview);
    QCOMPARE(overview->table()->horizontalHeader()->sortIndicatorSection(), -1);
    // The new window falls back to urgency order, with a critical drive first.
    QCOMPARE(overview->table()->model()->index(0, OverviewModel::Status).data().toString(), QStringLiteral("kritisch"));
}

// A selected critical row still shows red inside its frame.
void TestViewerHabits::selectionKeepsTheStatusColour()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QTableView *table = overview->table();
    // Row 0 is the most urgent row, critical in this fleet.
    table->selectRow(0);
    QVERIFY(table->selectionModel()->isRowSelected(0, {}));
    const QRect cell = table->visualRect(table->model()->index(0, OverviewModel::Datum));
    const QImage shown = table->viewport()->grab().toImage();
    // The grab is in device pixels, so the cell centre is scaled by the image's pixel ratio before
    // sampling.
    const QColor centre = shown.pixelColor(cell.center() * shown.devicePixelRatio());
    // Only the RGB is compared, so differences in alpha do not count.
    QCOMPARE(centre.rgb(), alertcolours::critical().rgb());
}

void TestViewerHabits::enterInTheFilterOpensTheFirstRow_data()
{
    addWindowRows();
}

void TestViewerHabits::enterInTheFilterOpensTheFirstRow()
{
    QFETCH(QString, window);
    OPEN_VIEWER_ON(viewer, data, Database::Engine::SQLite);
    const QTableView *table = tableOf(viewer, window);
    QVERIFY(table);
    FilterLine *filter = filterOf(viewer, window);
    QTest::keyClicks(filter, QStringLiteral("delta"));
    // Only delta remains, so the "first row" Enter opens is unambiguous.
    QCOMPARE(table->model()->rowCount(), 1);
    QTest::keyClick(filter, Qt::Key_Return);
    auto *history = viewer.findChild<HistoryWindow *>();
    QVERIFY2(history, "Enter opened no history");
    QCOMPARE(history->history().machine(), QStringLiteral("delta"));
}

void TestViewerHabits::downMovesIntoTheTable_data()
{
    addWindowRows();
}

void TestViewerHabits::downMovesIntoTheTable()
{
    QFETCH(QString, window);
    OPEN_VIEWER_ON(viewer, data, Database::Engine::SQLite);
    viewer.show();
    QTableView *table = tableOf(viewer, window);
    QVERIFY(table);
    FilterLine *filter = filterOf(viewer, window);
    // For "Uebersicht" this shows the overview window, which holds the focus checked below.
    table->window()->show();
    filter->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(filter, QStringLiteral("a"));
    // Down passes focus to the table and sets a current index, leaving the typed text as it was.
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(table->window()->focusWidget(), static_cast<QWidget *>(table));
    QVERIFY(table->currentIndex().isValid());
    QCOMPARE(filter->text(), QStringLiteral("a"));
}

void TestViewerHabits::overviewCopiesSeveralRows()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    QTableView *table = overview->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    // A click on row 0 and a shift-click on row 2 select rows 0 to 2.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      table->visualRect(table->model()->index(2, 0)).center());
    QCOMPARE(table->selectionModel()->selectedRows().size(), 3);
    auto *copy = table->findChild<GridCopy *>();
    QVERIFY(copy);
    copy->action()->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header and three rows; SkipEmptyParts drops the empty piece after the final line end.
    QCOMPARE(lines.size(), 4);
    // The overview's column order starts Server, Laufwerk, unlike the day grid.
    QVERIFY(lines[0].startsWith(QStringLiteral("Server\tLaufwerk\t")));
}

void TestViewerHabits::contextMenusOpenTheHistory_data()
{
    addWindowRows();
}

void TestViewerHabits::contextMenusOpenTheHistory()
{
    QFETCH(QString, window);
    OPEN_VIEWER_ON(viewer, data, Database::Engine::SQLite);
    QTableView *table = tableOf(viewer, window);
    QVERIFY(table);
    // The context menu is made of the table's own actions, so the first action is the first menu
    // entry.
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(!table->actions().isEmpty());
    QAction *first = table->actions().first();
    QCOMPARE(first->text(), QStringLiteral("&Verlauf öffnen"));
    // The action works on the current row; column 0 holds the server in both tables.
    table->setCurrentIndex(table->model()->index(1, 0));
    const QString machine = table->model()->index(1, 0).data().toString();
    first->trigger();
    auto *history = viewer.findChild<HistoryWindow *>();
    QVERIFY2(history, "the context menu opened no history");
    QCOMPARE(history->history().machine(), machine);
}

void TestViewerHabits::titlesExplainThemselves()
{
    // Default-constructed models need no rows to answer header tooltips.
    const DayModel day;
    for (int column = 0; column < DayModel::ColumnCount; ++column)
        QVERIFY(!day.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    const OverviewModel overview;
    for (int column = 0; column < OverviewModel::ColumnCount; ++column)
        QVERIFY(!overview.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(overview.headerData(OverviewModel::Status, Qt::Horizontal, Qt::ToolTipRole).toString().contains(
        QStringLiteral("[Schwellen]")));
}

void TestViewerHabits::statusCellsSayWhy()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    QStringList tips;
    const QAbstractItemModel *model = overview->table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        tips << model->index(row, OverviewModel::Status).data(Qt::ToolTipRole).toString();
    // The first row is the most urgent; its tip gives the reasons behind "kritisch" with the
    // thresholds in use.
    QCOMPARE(tips.first(), QStringLiteral("kritisch: weniger als 10,00 % frei, schon voll oder voll in höchstens 3 Tagen"));
    QVERIFY2(tips.contains(QStringLiteral("veraltet: die letzte Aufzeichnung liegt mehr als 2 Tage vor dem Stichtag")),
             qPrintable(tips.join(QLatin1Char('\n'))));
    // OK rows sort last, so the last tip explains OK.
    QVERIFY2(tips.last().startsWith(QStringLiteral("OK: ")), qPrintable(tips.last()));
}

// A drive with half its space free but no free files: its status and its tip name the files.
void TestViewerHabits::filesBringTheStatus()
{
    const QDate day(2024, 6, 30);
    // 500 of 1000 free (50 %), but fileCounts(64, 0) gives no free files.
    DayRow latest{QStringLiteral("spool"), day, QTime(6, 0), QStringLiteral("C"), 1000, 500, 50.0, fileCounts(64, 0)};
    const Thresholds::Limits limits;
    // A forecast built from empty kept data, so it cannot cause the status.
    const Forecast forecast = Forecast::fromKept(Forecast::Kept());
    OverviewModel model;
    // The status comes from the default limits, as the judge would set it for the day.
    model.setRows({OverviewRow{DriveFacts{latest, forecast, 1}, limits, limits.status(latest, forecast, day)}});
    QCOMPARE(model.index(0, OverviewModel::Status).data().toString(), QStringLiteral("kritisch (Dateien)"));
    // With 0 of 64 files free, the file limit makes the drive critical even though half its space
    // is free.
    QCOMPARE(model.index(0, OverviewModel::Status).data(Qt::ToolTipRole).toString(),
             QStringLiteral("kritisch: weniger als 5,00 % der Dateien frei (0 von 64)"));
}

// QTEST_MAIN creates the QApplication, which the clipboard and screen checks need.
QTEST_MAIN(TestViewerHabits)
#include "tst_viewerhabits.moc"
