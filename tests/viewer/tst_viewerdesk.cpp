/*
 * Tests the viewer's desktop tools against the fleet data that OPEN_VIEWER_ON loads. They cover
 * the text filter and "nur Probleme" with the row counter, copying rows through GridCopy, CSV
 * export in two forms, F5 on the day grid and on the overview, and window state saved in settings.
 * Before each test function and data row, init swaps in fresh TemporarySettings, so state saved in
 * one test never reaches another. windowsRememberTheirState needs that store to persist while it
 * closes one viewer and opens a second. unusableSettingsGiveDefaults writes a settings file before
 * opening the viewer. Expected values are computed where possible by the same report, query and
 * judge classes the windows use, so the file comparisons are exact.
 */
#include "dayreport.h"
#include "daymodel.h"
#include "filterline.h"
#include "fleetjudge.h"
#include "gridcopy.h"
#include "historywindow.h"
#include "overviewfleet.h"
#include "overviewmodel.h"
#include "overviewquery.h"
#include "overviewreport.h"
#include "overviewwindow.h"
#include "plattwarterror.h"
#include "recordings.h"
#include "tfanzeige.h"
#include "thresholds.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

// The viewer's desktop tools on real databases: the filter, copy and export, F5, and what the windows
// remember between runs.
class TestViewerDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer")); }
    // Runs before every test function and each of its data rows.
    void init();

    void dayFilter_data();
    void dayFilter();
    void overviewFilter_data();
    void overviewFilter();
    void copiedRowsInDisplayFormats();
    void exportIsTheReportsCsv_data() { TestDatabase::addEngineRows(); }
    void exportIsTheReportsCsv();
    void exportFailureIsAGermanMessage();
    void refreshKeepsSelectionAndScroll_data() { TestDatabase::addEngineRows(); }
    void refreshKeepsSelectionAndScroll();
    void refreshOfTheOpenOverview_data() { TestDatabase::addEngineRows(); }
    void refreshOfTheOpenOverview();
    void windowsRememberTheirState();
    void unusableSettingsGiveDefaults_data();
    void unusableSettingsGiveDefaults();

private:
    // A pointer so that init can replace the store.
    std::unique_ptr<TemporarySettings> m_settings;
};

namespace {

// These two names locate the settings file that unusableSettingsGiveDefaults overwrites; the test
// relies on them naming the file the viewer reads.
const QString settingsOrganisation = QStringLiteral("Plattwart");
const QString settingsApplication = QStringLiteral("plattwartViewer");

OverviewWindow *openOverview(const Tfanzeige &window)
{
    // Triggering the viewer's action opens the overview; the result is null if no child named
    // "Uebersicht" exists afterwards.
    window.overviewAction()->trigger();
    return window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
}

// "server:letter" of each shown row.
QStringList drives(const QAbstractItemModel &model, int serverColumn, int letterColumn)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, serverColumn).data().toString() + QLatin1Char(':')
                     + model.index(row, letterColumn).data().toString();
    }
    // A drive with several rows that day counts once; the first appearance keeps its place, so the
    // list follows the model's row order.
    names.removeDuplicates();
    return names;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so the comparison fails instead of the test
    // stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestViewerDesk::init()
{
    m_settings = std::make_unique<TemporarySettings>();
}

void TestViewerDesk::dayFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("count");
    // Six drives but seven rows: alpha C has two readings that day, which the "ALPHA" row shows as
    // 3 rows for two drives.
    QTest::newRow("empty: every row") << "" << QStringList({"alpha:C", "alpha:D", "beta:C", "beta:D", "delta:E", "epsilon:C"})
                                      << "7 von 7 Zeilen";
    QTest::newRow("server, other case") << "ALPHA" << QStringList({"alpha:C", "alpha:D"}) << "3 von 7 Zeilen";
    // Matching ignores case and looks at both the server and the drive letter: beta, delta and
    // epsilon contain an "e", and delta's drive is E.
    QTest::newRow("letter or server") << "e" << QStringList({"beta:C", "beta:D", "delta:E", "epsilon:C"})
                                      << "4 von 7 Zeilen";
    QTest::newRow("inside a name") << "psi" << QStringList({"epsilon:C"}) << "1 von 7 Zeilen";
    QTest::newRow("nothing") << "zeta" << QStringList() << "0 von 7 Zeilen";
}

void TestViewerDesk::dayFilter()
{
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QString, count);
    // Opens a viewer named window on the fleet data, with data holding its connection and ini
    // path.
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    // Typed one key at a time, as a user would, so the filter line reacts to each change.
    QTest::keyClicks(window.filterLine(), text);
    QCOMPARE(drives(*window.grid()->model(), DayModel::Server, DayModel::Laufwerk), shown);
    QCOMPARE(window.rowCount()->text(), count);
    // The day query runs again under the same filter.
    window.refreshAction()->trigger();
    // The counter still counts against all seven rows of the freshly read day.
    QCOMPARE(window.rowCount()->text(), count);
}

void TestViewerDesk::overviewFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("problemsOnly");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("count");
    // The overview has one row per drive and seven drives, gamma C among them, whose last reading
    // is older than the day. Rows come most urgent first, so beta:D comes before alpha:D.
    QTest::newRow("letter D or delta") << "d" << false << QStringList({"beta:D", "delta:E", "alpha:D"}) << "3 von 7 Zeilen";
    // The box and the text combine: only rows meeting both are shown, and the counter still
    // divides by all seven.
    QTest::newRow("with nur Probleme") << "d" << true << QStringList({"beta:D"}) << "1 von 7 Zeilen";
    QTest::newRow("nur Probleme alone") << "" << true << QStringList({"beta:D", "beta:C", "alpha:C", "gamma:C"})
                                        << "4 von 7 Zeilen";
}

void TestViewerDesk::overviewFilter()
{
    QFETCH(QString, text);
    QFETCH(bool, problemsOnly);
    QFETCH(QStringList, shown);
    QFETCH(QString, count);
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    QCOMPARE(overview->rowCount()->text(), QStringLiteral("7 von 7 Zeilen"));
    // The box is set before the text, so the typed filter is applied on top of it.
    overview->problemsOnly()->setChecked(problemsOnly);
    QTest::keyClicks(overview->filterLine(), text);
    QCOMPARE(drives(*overview->table()->model(), OverviewModel::Server, OverviewModel::Laufwerk), shown);
    QCOMPARE(overview->rowCount()->text(), count);
}

void TestViewerDesk::copiedRowsInDisplayFormats()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    QTableView *grid = window.grid();
    // With "e" the grid shows beta C, beta D, delta E and epsilon C as rows 0 to 3.
    QTest::keyClicks(window.filterLine(), QStringLiteral("e"));
    // Rows 0 and 2 of the filtered grid, selected by cells in two columns of one and one of the other.
    QItemSelection cells(grid->model()->index(0, DayModel::Zeit), grid->model()->index(0, DayModel::Frei));
    // Two cells across Zeit..Frei of row 0 and a single cell of row 2; copying works by whole
    // rows, whatever the columns.
    cells.select(grid->model()->index(2, DayModel::Server), grid->model()->index(2, DayModel::Server));
    grid->selectionModel()->select(cells, QItemSelectionModel::ClearAndSelect);
    auto *copy = grid->findChild<GridCopy *>();
    QVERIFY(copy);
    // Each row once and in ascending order, however many of its cells are selected.
    QCOMPARE(copy->rowsToCopy(), QList<int>({0, 2}));
    // A header line and then every column of each row as the grid shows it: German dates,
    // thousands separators with "MB", a decimal comma and tabs between fields.
    QCOMPARE(GridCopy::tabSeparated(*grid->model(), copy->rowsToCopy()),
             QStringLiteral("Server\tDatum\tZeit\tLaufwerk\tKapazitaet\tFrei\tProzent\n"
                            "beta\t30.06.2024\t06:00\tC\t200.000 MB\t10.000 MB\t5,00 %\n"
                            "delta\t30.06.2024\t06:00\tE\t200.000 MB\t141.000 MB\t70,50 %\n"));

    // Nothing selected: the current cell's row.
    grid->selectionModel()->clearSelection();
    // NoUpdate moves the current cell without selecting it, so copying falls back to the current
    // row, 3 (epsilon C).
    grid->selectionModel()->setCurrentIndex(grid->model()->index(3, DayModel::Prozent), QItemSelectionModel::NoUpdate);
    QCOMPARE(copy->rowsToCopy(), QList<int>({3}));
}

// Unfiltered, the export is the report's CSV byte for byte; filtered, it holds the shown rows only.
void TestViewerDesk::exportIsTheReportsCsv()
{
    QFETCH(Database::Engine, engine);
    OPEN_VIEWER_ON(window, data, engine);
    QTemporaryDir out;
    const QString dayFile = out.filePath(QStringLiteral("tag.csv"));
    // exportTo reports failure by throwing, so a clean call is checked first.
    QVERIFY_THROWS_NO_EXCEPTION(window.exportTo(dayFile));
    // With no filter the viewer writes exactly the bytes of a DayReport for the same day.
    QCOMPARE(fileBytes(dayFile), DayReport(data.connection, overviewfleet::referenceDay).csv());

    QTest::keyClicks(window.filterLine(), QStringLiteral("beta"));
    QVERIFY_THROWS_NO_EXCEPTION(window.exportTo(dayFile));
    // A filtered export keeps the report's plain format, unlike the copy: ISO dates, times with
    // seconds, bare numbers, a decimal point, empty file columns and CRLF line ends.
    QCOMPARE(fileBytes(dayFile), QByteArray("Server,Datum,Zeit,Laufwerk,Kapazitaet,Frei,Prozent,Dateien,DateienFrei,"
                                            "ProzentDateien\r\n"
                                            "beta,2024-06-30,06:00:00,C,200000,10000,5.00,,,\r\n"
                                            "beta,2024-06-30,06:00:00,D,10000,3000,30.00,,,\r\n"));
    // The form of a German spreadsheet: a byte order mark, semicolons and decimal commas.
    QVERIFY_THROWS_NO_EXCEPTION(window.exportTo(dayFile, CsvWriter::Form::GermanSpreadsheet));
    QCOMPARE(fileBytes(dayFile), QByteArray("\xEF\xBB\xBFServer;Datum;Zeit;Laufwerk;Kapazitaet;Frei;Prozent;Dateien;"
                                            "DateienFrei;ProzentDateien\r\n"
                                            "beta;2024-06-30;06:00:00;C;200000;10000;5,00;;;\r\n"
                                            "beta;2024-06-30;06:00:00;D;10000;3000;30,00;;;\r\n"));

    OverviewWindow *overview = openOverview(window);
    QVERIFY(overview);
    // The expected overview is worked out separately: thresholds read from the same ini, the query
    // run for the reference day, and the judge applied.
    const std::vector<OverviewRow> rows = FleetJudge(Thresholds::read(data.iniPath))
                                              .judge(OverviewQuery(data.connection).run(overviewfleet::referenceDay),
                                                     overviewfleet::referenceDay);
    const QString overviewFile = out.filePath(QStringLiteral("uebersicht.csv"));
    overview->problemsOnly()->setChecked(true);
    QVERIFY_THROWS_NO_EXCEPTION(overview->exportTo(overviewFile));
    // The report is built with true while the window's box is checked, and the two must match byte
    // for byte.
    QCOMPARE(fileBytes(overviewFile), OverviewReport(rows, true).csv());
    QTest::keyClicks(overview->filterLine(), QStringLiteral("gamma"));
    QVERIFY_THROWS_NO_EXCEPTION(overview->exportTo(overviewFile));
    // Two line ends mean a header and one data row: only gamma remains.
    QCOMPARE(fileBytes(overviewFile).count("\r\n"), 2);
    // gamma's row follows the header's CRLF and carries its last reading's date, older than the
    // reference day.
    QVERIFY(fileBytes(overviewFile).contains("\r\ngamma,C,2024-06-20,"));
}

void TestViewerDesk::exportFailureIsAGermanMessage()
{
    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    QTemporaryDir out;
    // A subfolder that does not exist, so the file cannot be created.
    const QString path = out.filePath(QStringLiteral("fehlt/tag.csv"));
    // Only the part before the first colon is compared; what follows it is not checked.
    QCOMPARE(TestDatabase::thrownMessage([&] { window.exportTo(path); }).section(QLatin1Char(':'), 0, 0),
             QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden").arg(path));
    // A failed export leaves no partial file behind.
    QVERIFY(!QFile::exists(path));
}

// Many machines, so that the grid scrolls; a new machine sorting first moves every row down by one.
void TestViewerDesk::refreshKeepsSelectionAndScroll()
{
    QFETCH(Database::Engine, engine);
    OPEN_VIEWER_ON(window, data, engine);
    Recordings recordings(data.connection);
    // Names are zero-padded to three digits, m000 to m119, so sorting them as text keeps numeric
    // order.
    QVERIFY_THROWS_NO_EXCEPTION({
        for (int machine = 0; machine < 120; ++machine)
            recordings.add(QStringLiteral("m%1").arg(machine, 3, 10, QLatin1Char('0')), "C",
                           overviewfleet::referenceDay, QTime(6, 0), 1000, 500);
    });
    // Refreshed before showing, so the 120 new rows are in the grid when scrolling starts.
    window.refreshAction()->trigger();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *grid = window.grid();
    const QAbstractItemModel &model = *grid->model();
    // The row currently holding a server, or -1 if none; rows move on refresh, so each check looks
    // them up again.
    const auto rowOf = [&model](const QString &server) {
        const QModelIndexList found = model.match(model.index(0, DayModel::Server), Qt::DisplayRole, server, 1,
                                                  Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.first().row();
    };
    grid->scrollTo(model.index(rowOf("m050"), 0), QAbstractItemView::PositionAtTop);
    // The current cell is m055 and is selected; the next line adds m057 to the selection.
    grid->selectionModel()->setCurrentIndex(model.index(rowOf("m055"), DayModel::Frei), QItemSelectionModel::ClearAndSelect);
    grid->selectionModel()->select(model.index(rowOf("m057"), DayModel::Frei), QItemSelectionModel::Select);
    QCOMPARE(model.index(grid->rowAt(0), DayModel::Server).data().toString(), QStringLiteral("m050"));

    // "aaa" sorts before every other server, which pushes every row down by one.
    QVERIFY_THROWS_NO_EXCEPTION(recordings.add("aaa", "C", overviewfleet::referenceDay, QTime(7, 0), 100, 10));
    window.refreshAction()->trigger();
    // 7 fleet rows, the 120 machines and the new one.
    QCOMPARE(model.rowCount(), 7 + 120 + 1);
    // The top row, the current cell and the selection follow their servers, not their old row
    // numbers.
    QCOMPARE(model.index(grid->rowAt(0), DayModel::Server).data().toString(), QStringLiteral("m050"));
    QCOMPARE(grid->currentIndex(), model.index(rowOf("m055"), DayModel::Frei));
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 2);
    QVERIFY(grid->selectionModel()->isSelected(model.index(rowOf("m057"), DayModel::Frei)));
}

void TestViewerDesk::refreshOfTheOpenOverview()
{
    QFETCH(Database::Engine, engine);
    OPEN_VIEWER_ON(window, data, engine);
    // QPointer becomes null if the overview is deleted, so the checks below would show a window
    // lost during refresh.
    QPointer<OverviewWindow> overview = openOverview(window);
    QVERIFY(overview);
    QTableView *table = overview->table();
    table->selectRow(3);
    const QString selected = table->model()->index(3, OverviewModel::Server).data().toString();
    // zeta C with 1 of 100 free, a new problem drive.
    QVERIFY_THROWS_NO_EXCEPTION(Recordings(data.connection).add("zeta", "C", overviewfleet::referenceDay, QTime(7, 0), 100, 1));

    // F5 in the viewer runs the overview's query too; F5 in the overview runs it alone.
    window.refreshAction()->trigger();
    QCOMPARE(table->model()->rowCount(), 8);
    QCOMPARE(overview->rowCount()->text(), QStringLiteral("8 von 8 Zeilen"));
    // Six servers (alpha, beta, delta, epsilon, gamma, zeta), eight drives, and the four earlier
    // problems plus zeta C.
    QCOMPARE(overview->counts()->text(), QStringLiteral("6 Server, 8 Laufwerke, 5 Probleme"));
    const QModelIndexList rows = table->selectionModel()->selectedRows(OverviewModel::Server);
    QCOMPARE(rows.size(), 1);
    // The selection stays on the same server even if the new row moved it.
    QCOMPARE(rows.first().data().toString(), selected);

    QVERIFY_THROWS_NO_EXCEPTION(Recordings(data.connection).add("zeta", "D", overviewfleet::referenceDay, QTime(7, 0), 100, 90));
    // The overview's own refresh action, found by object name.
    overview->findChild<QAction *>(QStringLiteral("actAktualisieren"))->trigger();
    QCOMPARE(table->model()->rowCount(), 9);
}

void TestViewerDesk::windowsRememberTheirState()
{
    // The fixture is made directly rather than through OPEN_VIEWER_ON, so that two viewers in turn
    // can use the same ini.
    ViewerFixture data(Database::Engine::SQLite);
    QVERIFY(data.isReady());
    {
        Tfanzeige window(data.iniPath);
        window.datum()->setDate(overviewfleet::referenceDay);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(40, 50);
        window.resize(700, 500);
        window.grid()->setColumnWidth(DayModel::Server, 140);
        OverviewWindow *overview = openOverview(window);
        QVERIFY(overview);
        overview->resize(640, 400);
        overview->problemsOnly()->setChecked(true);
        overview->table()->sortByColumn(OverviewModel::Frei, Qt::DescendingOrder);
        overview->table()->setColumnWidth(OverviewModel::Status, 99);
        // Return in the overview table opens a history for its current row; that history's range
        // is what gets saved.
        QTest::keyClick(overview->table(), Qt::Key_Return);
        auto *history = window.findChild<HistoryWindow *>();
        QVERIFY(history);
        history->setRange(HistoryWindow::Range::Days365);
        // Closing the viewer closes the others, each saving its own.
        window.close();
    }

    Tfanzeige window(data.iniPath);
    window.datum()->setDate(overviewfleet::referenceDay);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.pos(), QPoint(40, 50));
    QCOMPARE(window.size(), QSize(700, 500));
    QCOMPARE(window.grid()->columnWidth(DayModel::Server), 140);
    OverviewWindow *overview = openOverview(window);
    QCOMPARE(overview->size(), QSize(640, 400));
    QVERIFY(overview->problemsOnly()->isChecked());
    // A clicked sort lasted until the window closed: it opens most urgent first again.
    QCOMPARE(overview->table()->horizontalHeader()->sortIndicatorSection(), -1);
    QCOMPARE(overview->table()->columnWidth(OverviewModel::Status), 99);
    QCOMPARE(drives(*overview->table()->model(), OverviewModel::Server, OverviewModel::Laufwerk).first(),
             QStringLiteral("beta:D"));
    QTest::keyClick(overview->table(), Qt::Key_Return);
    auto *history = window.findChild<HistoryWindow *>();
    QVERIFY(history);
    QCOMPARE(history->range(), HistoryWindow::Range::Days365);
}

void TestViewerDesk::unusableSettingsGiveDefaults_data()
{
    QTest::addColumn<QByteArray>("file");
    // The explicit length keeps the embedded zero byte, which would otherwise end the literal.
    QTest::newRow("not a settings file") << QByteArray("\x00\x01\xff[[[\n=\x02", 10);
    QTest::newRow("values out of range")
        << QByteArray("[Tag]\nx=10\ny=10\nbreite=-5\nhoehe=abc\nspalten=1 2 3\n"
                      "[Uebersicht]\nnurProbleme=vielleicht\nsortierspalte=42\nsortierfolge=1\n"
                      "[Verlauf]\nzeitraum=9\n");
    QTest::newRow("a screen that is gone")
        << QByteArray("[Tag]\nx=90000\ny=90000\nbreite=700\nhoehe=500\nspalten=0 0 0 0 0 0 0\n"
                      "[Uebersicht]\nsortierspalte=-1\nsortierfolge=7\n");
}

void TestViewerDesk::unusableSettingsGiveDefaults()
{
    QFETCH(QByteArray, file);
    // The path the temporary store gives for these names; its folder may not exist yet.
    const QString path = m_settings->file(settingsOrganisation, settingsApplication);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile settings(path);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(file);
    settings.close();

    OPEN_VIEWER_ON(window, data, Database::Engine::SQLite);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The same default frame in every data row, so no bad value got through.
    QCOMPARE(window.frameGeometry(), QRect(351, 261, 638, 428));
    QCOMPARE(window.grid()->columnWidth(DayModel::Datum), 78);
    OverviewWindow *overview = openOverview(window);
    QVERIFY(!overview->problemsOnly()->isChecked());
    QCOMPARE(overview->table()->horizontalHeader()->sortIndicatorSection(), -1);
    // The default urgency order puts beta first.
    QCOMPARE(overview->table()->model()->index(0, OverviewModel::Server).data().toString(), QStringLiteral("beta"));
    QTest::keyClick(overview->table(), Qt::Key_Return);
    auto *history = window.findChild<HistoryWindow *>();
    QVERIFY(history);
    // The history's default range.
    QCOMPARE(history->range(), HistoryWindow::Range::Days90);
}

// QTEST_MAIN creates the QApplication the widget tests need.
QTEST_MAIN(TestViewerDesk)
#include "tst_viewerdesk.moc"
