/*
 * Tests the viewer window against real databases and checks how its grid and error boxes behave.
 * Most tests build a ViewerDatabase for each engine row, fill its Server and Laufwerke tables, and
 * open a Tfanzeige on the ini file it wrote. openViewer and closeBoxesDuring collect any boxes
 * raised during that work, so each test can require that no box appeared or check the ones that
 * did. The test then changes the date and reads the grid back as text through shownRows,
 * shownTitles and shownColumn.
 */
#include "boxcloser.h"
#include "tfanzeige.h"
#include "daymodel.h"
#include "table.h"
#include "testdatabase.h"
#include "tools.h"

#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

// The viewer's window on real databases: what the grid shows for a day, and how errors are shown.
class TestTfanzeige : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowAsDesigned();

    // Each database test has a data function that calls addEngineRows, so the test runs once per
    // engine row and VIEWER_DATABASE can fetch the engine.
    void todaysRowsAtStart_data() { TestDatabase::addEngineRows(); }
    void todaysRowsAtStart();
    void dayWithoutRowsShowsTitles_data() { TestDatabase::addEngineRows(); }
    void dayWithoutRowsShowsTitles();
    void rowsSortedByMachineDateDrive_data() { TestDatabase::addEngineRows(); }
    void rowsSortedByMachineDateDrive();
    void storedValuesAsShown_data() { TestDatabase::addEngineRows(); }
    void storedValuesAsShown();
    void rowsAddedWhileOpenAppearOnDateChange_data() { TestDatabase::addEngineRows(); }
    void rowsAddedWhileOpenAppearOnDateChange();
    void errorOnDateChangeIsShownAndViewerGoesOn_data() { TestDatabase::addEngineRows(); }
    void errorOnDateChangeIsShownAndViewerGoesOn();
    void gridDoesNotEdit_data() { TestDatabase::addEngineRows(); }
    void gridDoesNotEdit();

    // This test needs no database, so its rows are ini texts and expected box texts instead of
    // engines.
    void errorAtCreationOpensEmptyGrid_data();
    void errorAtCreationOpensEmptyGrid();
};

namespace {

// Each error box's caption is compared with this name, which initTestCase sets as the application
// display name.
const QString title = QStringLiteral("Plattwart Viewer");
// These are the header titles, in DayModel column order, that the grid must show even when it has
// no rows.
const QStringList fieldNames = {"Server", "Datum", "Zeit", "Laufwerk", "Kapazitaet", "Frei", "Prozent"};

// A fresh database with its "plattwart.ini" and an open connection for creating rows.
class ViewerDatabase
{
public:
    // Members are built in declaration order, so connection exists before servers and drives take
    // it, even though it is missing from the initializer list.
    explicit ViewerDatabase(Database::Engine engine)
        : fixture(engine)
        , servers(connection, QStringLiteral("Server"), {"Server"})
        , drives(connection, QStringLiteral("Laufwerke"), {"ServerID", "Datum", "Zeit", "Laufwerk", "Kapazitaet", "Frei"})
    {
        // If the fixture is not ready, iniPath stays empty and the tables stay closed;
        // VIEWER_DATABASE then ends the test before anything uses them.
        if (!fixture.isReady())
            return;
        iniPath = fixture.writeIni(folder.path());
        connection.setConnectionString(fixture.connectionString());
        connection.open();
        servers.open();
        drives.open();
    }

    // The ID comes from the sequence: machines are added in the order of their IDs, from 1.
    void addServer(int id, const QString &name)
    {
        // If machine 2 is added first, ++serverCount gives 1, not 2, and qFatal aborts the whole
        // test run instead of failing one check.
        if (id != ++serverCount)
            qFatal("addServer: machine %d added as the %d. one", id, serverCount);
        servers.append({name});
    }

    void addDrive(int serverId, const QDate &day, const QTime &time, const QString &letter,
                  const QVariant &kapazitaet = 100, const QVariant &frei = 50)
    {
        // The values must follow the column list given to drives in the constructor, from ServerID
        // through Frei.
        drives.append({serverId, day, time, letter, kapazitaet, frei});
    }

    // The temporary folder holds the ini file; members are destroyed in reverse order, so the
    // tables and connection close before the folder and fixture go.
    TestDatabase fixture;
    QTemporaryDir folder;
    QString iniPath;
    Database connection;
    Table servers;
    Table drives;
    int serverCount = 0;
};

// The grid's display texts, one row a line with cells separated by '|'.
QStringList shownRows(const Tfanzeige &window)
{
    // Reads the model's display data, so the text is what the grid shows; a null value shows up as
    // an empty cell.
    const QAbstractItemModel *model = window.grid()->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The titles come from the model's horizontal header data rather than the header widget, so they
// are checked even when the model has no rows.
QStringList shownTitles(const Tfanzeige &window)
{
    const QAbstractItemModel *model = window.grid()->model();
    QStringList titles;
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// Uses the DayModel::Column value as the section index, which assumes enum values match model
// column positions and that no cell text contains '|'.
QStringList shownColumn(const Tfanzeige &window, DayModel::Column column)
{
    QStringList cells;
    for (const QString &row : shownRows(window))
        cells << row.section(QLatin1Char('|'), column, column);
    return cells;
}

// Opens the viewer on database into window; the boxes it showed meanwhile.
QList<Box> openViewer(std::unique_ptr<Tfanzeige> &window, const ViewerDatabase &database)
{
    // The window is built inside the lambda so that boxes raised by the constructor are closed and
    // returned instead of blocking the test.
    return closeBoxesDuring([&] { window = std::make_unique<Tfanzeige>(database.iniPath); });
}

// In a test over the rows of addEngineRows(): a fresh database of the row's engine.
// A macro, as it declares the engine and the database in the test and must end the test when it cannot be made.
#define VIEWER_DATABASE(name)                                                                      \
    QFETCH(Database::Engine, engine);                                                              \
    ViewerDatabase name(engine);                                                                   \
    PLATTWART_REQUIRE_TEST_DATABASE(name.fixture)

} // namespace

void TestTfanzeige::initTestCase()
{
    // The viewer's error boxes are expected to carry this display name as their caption.
    QApplication::setApplicationDisplayName(title);
}

void TestTfanzeige::windowAsDesigned()
{
    QTemporaryDir folder;
    Tfanzeige *window = nullptr;
    // The ini path names a file that does not exist in an empty folder, so any boxes the
    // constructor raises are closed; unique_ptr then takes ownership of the raw pointer.
    closeBoxesDuring([&] { window = new Tfanzeige(folder.filePath(QStringLiteral("plattwart.ini"))); });
    std::unique_ptr<Tfanzeige> owner(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->objectName(), QStringLiteral("fanzeige"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Anzeige der Laufwerkskapazität"));
    QCOMPARE(window->frameGeometry(), QRect(351, 261, 638, 428));
    QCOMPARE(window->font().pixelSize(), 11);

    auto *panel = window->findChild<QWidget *>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->geometry(), QRect(0, 0, window->width(), 26));
    auto *datum = panel->findChild<QDateEdit *>(QStringLiteral("datum"));
    QCOMPARE(datum, window->datum());
    QCOMPARE(datum->geometry().topLeft(), QPoint(5, 2));
    QCOMPARE(datum->height(), 21);
    QVERIFY(datum->width() >= 81);
    QVERIFY(datum->width() >= datum->sizeHint().width());
    QCOMPARE(datum->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QVERIFY(datum->calendarPopup());

    auto *grid = window->findChild<QTableView *>(QStringLiteral("DBGrid1"));
    QCOMPARE(grid, window->grid());
    auto *bar = window->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    QCOMPARE(grid->geometry().top(), panel->geometry().bottom() + 1);
    // The grid's bottom edge, mapped into window coordinates, must meet the status bar's top, so
    // the grid fills the space between panel and bar.
    QCOMPARE(grid->mapTo(window, QPoint(0, grid->height())).y(), bar->geometry().top());
    // The two designed panels; the row count stands apart at the right end.
    QList<int> panelWidths;
    // Every QLabel in the bar except the row-count label counts as a designed panel, in
    // findChildren order.
    for (const QLabel *label : bar->findChildren<QLabel *>()) {
        if (label != window->rowCount())
            panelWidths << label->width();
    }
    QCOMPARE(panelWidths, QList<int>({120, 50}));
    QVERIFY(window->rowCount()->geometry().left() > 120 + 50);

    QCOMPARE(grid->columnWidth(DayModel::Datum), 78);
    QCOMPARE(grid->columnWidth(DayModel::Zeit), 47);
    QCOMPARE(grid->columnWidth(DayModel::Laufwerk), 54);
    const int digit = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The Frei width scales with the font's digit width: with a 7-pixel '0' it is 19 × 7 + 4 =
    // 137.
    QCOMPARE(grid->columnWidth(DayModel::Frei), 19 * digit + 4);

    window->resize(800, 600);
    QCOMPARE(window->size(), QSize(800, 600));
}

// Both servers get a row before any drive, so IDs 1 and 2 line up with the sequence.
void TestTfanzeige::todaysRowsAtStart()
{
    VIEWER_DATABASE(database);
    const QDate today = QDate::currentDate();
    database.addServer(1, QStringLiteral("alpha"));
    database.addServer(2, QStringLiteral("beta"));
    database.addDrive(1, today, QTime(8, 0, 0), QStringLiteral("C"));
    database.addDrive(1, today.addDays(-1), QTime(8, 0, 0), QStringLiteral("C"));
    database.addDrive(2, today.addDays(1), QTime(8, 0, 0), QStringLiteral("C"));
    // Two runs on one day give two sets of rows.
    database.addDrive(1, today, QTime(20, 15, 10), QStringLiteral("C"));
    // Machine 3 has no Server row.
    database.addDrive(3, today, QTime(9, 0, 0), QStringLiteral("C"));

    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));

    QCOMPARE(window->datum()->date(), today);
    // Only today's two runs of machine 1 remain. Yesterday's and tomorrow's rows drop out, and so
    // does machine 3, which has no Server row. The times are sorted because both rows share
    // machine, date and drive, so their order is not fixed.
    QStringList times = shownColumn(*window, DayModel::Zeit);
    times.sort();
    // Seconds are not shown: 20:15:10 appears as 20:15.
    QCOMPARE(times, QStringList({"08:00", "20:15"}));
    QCOMPARE(shownColumn(*window, DayModel::Server), QStringList({"alpha", "alpha"}));
    QCOMPARE(shownColumn(*window, DayModel::Datum).value(0), tools::shortDateText(today));
}

void TestTfanzeige::dayWithoutRowsShowsTitles()
{
    VIEWER_DATABASE(database);
    database.addServer(1, QStringLiteral("alpha"));
    database.addDrive(1, QDate(2008, 3, 7), QTime(8, 0, 0), QStringLiteral("C"));
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));

    // The only row is dated the day before, so the new date has no rows.
    window->datum()->setDate(QDate(2008, 3, 8));

    QCOMPARE(window->grid()->model()->rowCount(), 0);
    QCOMPARE(shownTitles(*window), fieldNames);
    QVERIFY(!window->grid()->horizontalHeader()->isHidden());
    // The columns keep their designed widths when the rows are replaced.
    QCOMPARE(window->grid()->columnWidth(DayModel::Datum), 78);
}

// Server IDs run opposite to name order (zeta 1, alpha 2, mu 3), and drives are added out of
// order. The expected result therefore shows rows sorted by machine name and then by drive letter,
// not by ID or by insertion order.
void TestTfanzeige::rowsSortedByMachineDateDrive()
{
    VIEWER_DATABASE(database);
    const QDate day(2008, 3, 7);
    database.addServer(1, QStringLiteral("zeta"));
    database.addServer(2, QStringLiteral("alpha"));
    database.addServer(3, QStringLiteral("mu"));
    database.addDrive(1, day, QTime(7, 0, 0), QStringLiteral("D"));
    database.addDrive(3, day, QTime(7, 0, 0), QStringLiteral("C"));
    database.addDrive(2, day, QTime(7, 0, 0), QStringLiteral("E"));
    database.addDrive(1, day, QTime(7, 0, 0), QStringLiteral("C"));
    database.addDrive(2, day, QTime(7, 0, 0), QStringLiteral("C"));
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));

    window->datum()->setDate(day);

    QStringList machineAndDrive;
    for (const QString &row : shownRows(*window))
        machineAndDrive << row.section(QLatin1Char('|'), DayModel::Server, DayModel::Server) + QLatin1Char(' ')
                + row.section(QLatin1Char('|'), DayModel::Laufwerk, DayModel::Laufwerk);
    QCOMPARE(machineAndDrive, QStringList({"alpha C", "alpha E", "mu C", "zeta C", "zeta D"}));
}

void TestTfanzeige::storedValuesAsShown()
{
    VIEWER_DATABASE(database);
    const QDate day(2008, 3, 7);
    const QVariant null;
    // One machine per case, so that the order of the rows is the order of the cases.
    const QList<std::pair<QVariant, QVariant>> values = {
        {1000000, 425000},      // a million MB, 42,5 %
        {500, 0},               // nothing free
        {40000000, 30000000},   // Frei × 100 above the 32-bit range
        {0, 0},                 // no capacity: no share
        {null, 10},             // capacity unknown
        {500, null},            // free space unknown
    };
    // Machine i+1 is named pc<i>, so the names sort in case order and the expected rows line up
    // with the values list.
    for (int i = 0; i < values.size(); ++i) {
        database.addServer(i + 1, QStringLiteral("pc%1").arg(i));
        database.addDrive(i + 1, day, QTime(14, 30, 59), QStringLiteral("C"), values[i].first, values[i].second);
    }
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));

    window->datum()->setDate(day);

    // Each share is Frei × 100 / Kapazitaet with two decimals. 425000 of 1000000 gives 42,50 %.
    // 30000000 × 100 is 3,000,000,000, above 2,147,483,647, yet still shows 75,00 %. Zero or
    // unknown capacity leaves the share empty, while unknown free space shows an empty cell and
    // 0,00 %.
    QCOMPARE(shownRows(*window), QStringList({
                 "pc0|07.03.2008|14:30|C|1.000.000 MB|425.000 MB|42,50 %",
                 "pc1|07.03.2008|14:30|C|500 MB|0 MB|0,00 %",
                 "pc2|07.03.2008|14:30|C|40.000.000 MB|30.000.000 MB|75,00 %",
                 "pc3|07.03.2008|14:30|C|0 MB|0 MB|",
                 "pc4|07.03.2008|14:30|C||10 MB|",
                 "pc5|07.03.2008|14:30|C|500 MB||0,00 %",
             }));
}

void TestTfanzeige::rowsAddedWhileOpenAppearOnDateChange()
{
    VIEWER_DATABASE(database);
    const QDate today = QDate::currentDate();
    database.addServer(1, QStringLiteral("alpha"));
    database.addDrive(1, today, QTime(8, 0, 0), QStringLiteral("C"));
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));
    // At start the grid shows today's single row.
    QCOMPARE(window->grid()->model()->rowCount(), 1);

    database.addDrive(1, today, QTime(9, 0, 0), QStringLiteral("D"));
    // A row written while the window is open does not reach the grid on its own.
    QCOMPARE(window->grid()->model()->rowCount(), 1);

    // Moving to another day and back reloads today's rows, and the new drive D then appears after
    // C.
    window->datum()->setDate(today.addDays(1));
    window->datum()->setDate(today);
    QCOMPARE(shownColumn(*window, DayModel::Laufwerk), QStringList({"C", "D"}));
}

void TestTfanzeige::errorOnDateChangeIsShownAndViewerGoesOn()
{
    VIEWER_DATABASE(database);
    const QDate day(2008, 3, 7);
    database.addServer(1, QStringLiteral("alpha"));
    database.addDrive(1, day, QTime(8, 0, 0), QStringLiteral("C"));
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));
    window->show();
    // The window opens on today, so this date change loads the 2008-03-07 row.
    window->datum()->setDate(day);
    QCOMPARE(window->grid()->model()->rowCount(), 1);

    QString output;
    // Renaming the table through the command-line client makes the next query fail without
    // touching the viewer's connection.
    QVERIFY2(database.fixture.runCli(QStringLiteral("ALTER TABLE Laufwerke RENAME TO Laufwerke_weg"), output),
             qPrintable(output));
    // The error must raise exactly one box, captioned with the application name and naming the
    // missing table, while the window stays open.
    const QList<Box> boxes = closeBoxesDuring([&] { window->datum()->setDate(day.addDays(1)); });

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].caption, title);
    QVERIFY2(boxes[0].text.contains(QStringLiteral("Laufwerke"), Qt::CaseInsensitive), qPrintable(boxes[0].text));
    QVERIFY(window->isVisible());
    // After the failure the grid is empty but keeps its column titles.
    QCOMPARE(window->grid()->model()->rowCount(), 0);
    QCOMPARE(shownTitles(*window), fieldNames);

    QVERIFY2(database.fixture.runCli(QStringLiteral("ALTER TABLE Laufwerke_weg RENAME TO Laufwerke"), output),
             qPrintable(output));
    // Once the table is renamed back, the same date loads again with no box.
    QVERIFY(closeBoxesDuring([&] { window->datum()->setDate(day); }).isEmpty());
    QCOMPARE(window->grid()->model()->rowCount(), 1);
}

void TestTfanzeige::gridDoesNotEdit()
{
    VIEWER_DATABASE(database);
    const QDate today = QDate::currentDate();
    database.addServer(1, QStringLiteral("alpha"));
    database.addDrive(1, today, QTime(8, 0, 0), QStringLiteral("C"), 500, 100);
    std::unique_ptr<Tfanzeige> window;
    const QList<Box> openBoxes = openViewer(window, database);
    QVERIFY2(openBoxes.isEmpty(), qPrintable(openBoxes.value(0).text));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QTableView *grid = window->grid();
    const QModelIndex cell = grid->model()->index(0, DayModel::Frei);
    grid->setCurrentIndex(cell);
    const QPoint centre = grid->visualRect(cell).center();
    // Each common edit gesture is tried in turn: double-click, F2, typing, Return and Delete.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, QStringLiteral("7"));
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Delete);

    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Neither an editor widget nor a deleted row may remain after the gestures.
    QCOMPARE(grid->findChildren<QLineEdit *>().size(), 0);
    QCOMPARE(grid->model()->rowCount(), 1);
    QString stored;
    // The stored row is read back through the command-line client, so the check does not depend on
    // what the grid displays.
    QVERIFY(database.fixture.runCli(QStringLiteral("SELECT Kapazitaet, Frei FROM Laufwerke"), stored));
    QCOMPARE(stored.trimmed(), QStringLiteral("500|100"));
}

void TestTfanzeige::errorAtCreationOpensEmptyGrid_data()
{
    QTest::addColumn<QString>("iniText");
    QTest::addColumn<QStringList>("boxTexts");

    // A null QString here means no ini file is written at all. This row expects two boxes, in the
    // order given.
    QTest::newRow("no configuration file")
        << QString() << QStringList({"Kein Provider", "Verbindung"});
    // The provider value itself starts with "Provider=", and it points at an SQLite file that does
    // not exist in the folder.
    QTest::newRow("database file missing")
        << QStringLiteral("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n") << QStringList({"fehlt.db"});
    QTest::newRow("Jet provider")
        << QStringLiteral("[DB]\nProvider=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\daten\\plattwart.mdb\n")
        << QStringList({"Microsoft.Jet.OLEDB.4.0"});
}

void TestTfanzeige::errorAtCreationOpensEmptyGrid()
{
    QFETCH(QString, iniText);
    QFETCH(QStringList, boxTexts);
    QTemporaryDir folder;
    const QString iniPath = folder.filePath(QStringLiteral("plattwart.ini"));
    // Uses isNull rather than isEmpty, so only the row built with QString() skips writing the
    // file.
    if (!iniText.isNull()) {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(iniText.toUtf8());
    }

    std::unique_ptr<Tfanzeige> window;
    const QList<Box> boxes = closeBoxesDuring([&] { window = std::make_unique<Tfanzeige>(iniPath); });

    // Box i must contain expected text i, so both the number and the order of the boxes are
    // checked.
    QCOMPARE(boxes.size(), boxTexts.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QCOMPARE(boxes[i].caption, title);
        QVERIFY2(boxes[i].text.contains(boxTexts[i]), qPrintable(boxes[i].text));
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Even when creation fails, the window shows an empty grid with its titles and a date set to
    // today.
    QCOMPARE(window->grid()->model()->rowCount(), 0);
    QCOMPARE(shownTitles(*window), fieldNames);
    QCOMPARE(window->datum()->date(), QDate::currentDate());

    // A later date change shows the error again and the viewer goes on.
    QCOMPARE(closeBoxesDuring([&] { window->datum()->setDate(QDate(2008, 3, 7)); }).size(), 1);
    QVERIFY(window->isVisible());
}

QTEST_MAIN(TestTfanzeige)
#include "tst_tfanzeige.moc"
