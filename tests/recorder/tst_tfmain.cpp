/*
 * Drives the main survey window TFMain against a FakeDrivePlatform and checks what the user sees:
 * menus and shortcuts, status panels, grid contents and geometry, how text fits the cells, option
 * toggles, refresh and batch runs. Each test builds its own platform and window, so no state
 * passes between tests apart from the display name that initTestCase sets. The second constructor
 * argument picks the mode. "/gui" keeps the window interactive, while "/GUI" or an empty string
 * makes the constructor record into the database named by the ini path it gets as third argument.
 * batch() then reports how that went. The helpers find children by object name and flatten the
 * grid's model into pipe-joined strings, so whole rows compare at once.
 */
#include "boxcloser.h"
#include "fakedriveplatform.h"
#include "gridlinedelegate.h"
#include "tfmain.h"
#include "recordingfixture.h"
#include "surveytablemodel.h"
#include "tools.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

#include <optional>

// The window FMain on the offscreen platform, with a fake machine.
class TestTFMain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The batch error test expects this name back as the caption of the first message box.
    void initTestCase();
    void startsWithBothOptionsAndTheFixedDisks();
    void menuTextsAndShortcuts();
    void gridShowsTheSurvey();
    void cellsShowTheirWholeText();
    void optionTogglesAndRefreshesAtOnce_data();
    void optionTogglesAndRefreshesAtOnce();
    void refreshKeyPicksUpNewDriveAndResizes();
    void userCannotResize();
    void settingProblemsInTheStatusBar();
    void endKeyClosesTheWindow();
    void statusBarNamesDrivesWithoutLetter();
    void batchRecordsAndRequestsTheEnd();
    void batchErrorIsShownAndWindowStays();
};

namespace {

// Sizes given to the fake platform are in bytes. 100 * 1024 * MiB is 100 GiB, which the grid shows
// as 102400 in MB mode and as 104857600 in KB mode.
constexpr qint64 MiB = 1024 * 1024;
// The mode that keeps TFMain from recording. batchRecordsAndRequestsTheEnd shows the match is
// case-sensitive.
const QString interactive = QStringLiteral("/gui");

// Fixed disks C and E, a CD-ROM D and a network drive F.
void layOutMachine(FakeDrivePlatform &platform)
{
    // C has 40 GiB of 100 GiB free, which the grid shows as "40 %".
    platform.setMeasured(QLatin1Char('C'), DriveType::Fixed, 100 * 1024 * MiB, 40 * 1024 * MiB);
    // D is a CD-ROM with no measurements. It appears only while "lokal" is off, as a row that is
    // empty except for its type.
    platform.setDrive(QLatin1Char('D'), {DriveType::CdRom, {}, {}});
    // E has only 3 MiB free of 20 GiB. The expected rows show this as 3 MB and a percentage cell
    // of " %".
    platform.setMeasured(QLatin1Char('E'), DriveType::Fixed, 20 * 1024 * MiB, 3 * MiB);
    // F is a network drive, hidden while "Nur lokale Festplatten" is checked.
    platform.setMeasured(QLatin1Char('F'), DriveType::Remote, 500 * 1024 * MiB, 100 * 1024 * MiB);
}

// Searches all descendants by object name. On a miss it returns null with a warning rather than
// failing, so callers must be sure the name exists before dereferencing, or verify the pointer
// first.
template<typename T>
T *component(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no component %s", name);
    return found;
}

QAction *action(const QWidget &window, const char *name)
{
    return component<QAction>(window, name);
}

// The grid's cells as the user sees them: letter from the fixed column, then the other columns.
QStringList gridRows(const QWidget &window)
{
    // The vertical header is the grid's fixed letter column, so it supplies "C:". The model's own
    // columns then run from 0.
    const QAbstractItemModel *model = component<QTableView>(window, "Gitter")->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells{model->headerData(row, Qt::Vertical).toString()};
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        // Each row becomes a single string, for example "C:|Volume C|lokale
        // Festplatte|102400|40960|40 %|012C-004D|ext4".
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void TestTFMain::initTestCase()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart"));
}

void TestTFMain::startsWithBothOptionsAndTheFixedDisks()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    // The interactive mode records nothing, so the batch stays NotRun and the platform is never
    // asked to keep its letters.
    TFMain window(platform, interactive);
    QCOMPARE(window.objectName(), QStringLiteral("FMain"));
    QCOMPARE(platform.keepLettersCount(), 0);
    QVERIFY(action(window, "lokal")->isChecked());
    QVERIFY(action(window, "Mbytes")->isChecked());
    QCOMPARE(window.batch(), TFMain::Batch::NotRun);
    QCOMPARE(window.windowTitle(), surveyCaption(tools::ComputerNameText()));
    // Only the fixed disks C and E are listed, because "lokal" starts checked and filters out the
    // CD-ROM D and the network drive F.
    QCOMPARE(gridRows(window), (QStringList{QStringLiteral("C:|Volume C|lokale Festplatte|102400|40960|40 %|012C-004D|ext4"),
                                            QStringLiteral("E:|Volume E|lokale Festplatte|20480|3| %|012C-004F|ext4")}));
    // The window font is checked by first family and pixel size, not by point size.
    QCOMPARE(window.font().families().value(0), QStringLiteral("MS Sans Serif"));
    QCOMPARE(window.font().pixelSize(), 11);
}

void TestTFMain::menuTextsAndShortcuts()
{
    FakeDrivePlatform platform;
    TFMain window(platform, interactive);
    // The menus are found by object name and compared against the menu bar's own actions, so both
    // their order and their identity are checked.
    QCOMPARE(window.menuBar()->objectName(), QStringLiteral("MainMenu1"));
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), component<QMenu>(window, "Datei1"));
    QCOMPARE(menus[0]->text(), QStringLiteral("&Datei"));
    QCOMPARE(menus[1]->menu(), component<QMenu>(window, "Optionen1"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Optionen"));

    const QList<QAction *> file = menus[0]->menu()->actions();
    // "N1" is the separator between refresh and exit.
    QCOMPARE(file, (QList<QAction *>{action(window, "Aktualisieren1"), action(window, "N1"), action(window, "Beenden1")}));
    QCOMPARE(file[0]->text(), QStringLiteral("&Aktualisieren"));
    QCOMPARE(file[0]->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(file[1]->isSeparator());
    QCOMPARE(file[2]->text(), QStringLiteral("&Beenden"));
    // endKeyClosesTheWindow presses this Alt+F4 shortcut.
    QCOMPARE(file[2]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));

    const QList<QAction *> options = menus[1]->menu()->actions();
    QCOMPARE(options, (QList<QAction *>{action(window, "lokal"), action(window, "Mbytes")}));
    QCOMPARE(options[0]->text(), QStringLiteral("&Nur lokale Festplatten"));
    QCOMPARE(options[1]->text(), QStringLiteral("Anzeige in &Mbytes"));
    for (QAction *option : options) {
        QVERIFY(option->isCheckable());
        // The options can be reached only through their mnemonics, never through a key of their
        // own.
        QVERIFY(option->shortcut().isEmpty());
    }

    auto *status = component<QStatusBar>(window, "StatusBar1");
    QVERIFY(status);
    QCOMPARE(window.statusBar(), status);
    // FindDirectChildrenOnly keeps labels nested deeper inside the status bar out of the count.
    // That leaves the two fixed-width panels: the first has text from the start and the second is
    // empty.
    const QList<QLabel *> panels = status->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(panels.size(), 2);
    QCOMPARE(panels[0]->width(), 115);
    QCOMPARE(panels[1]->width(), 50);
    QVERIFY(!panels[0]->text().isEmpty());
    QVERIFY(panels[1]->text().isEmpty());
}

void TestTFMain::gridShowsTheSurvey()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    TFMain window(platform, interactive);
    auto *grid = component<QTableView>(window, "Gitter");
    QVERIFY(grid);
    // The fixed row holds the column titles, the fixed column the letters, 20 pixels wide.
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        titles << grid->model()->headerData(column, Qt::Horizontal).toString();
        // SurveyTable numbers the fixed letter column as 0, so model column 0 is survey column 1.
        // The same offset appears as Serial - 1 further on.
        QCOMPARE(grid->columnWidth(column), SurveyTable::columnWidth(column + 1));
    }
    QCOMPARE(titles, (QStringList{"Name", "TYP", "Kapazität", "Frei", "Frei in %", "Serien-Nr", "Filesystem"}));
    // The letter column is 20 pixels wide, and both the title row and the data rows are 18 pixels
    // high. Neither can be resized by dragging.
    QCOMPARE(grid->verticalHeader()->width(), 20);
    QCOMPARE(grid->horizontalHeader()->height(), 18);
    QCOMPARE(grid->rowHeight(0), 18);
    QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // With two drives the grid is 570 by 60 pixels. refreshKeyPicksUpNewDriveAndResizes shows that
    // each further row adds 20 pixels.
    QCOMPARE(grid->geometry(), QRect(0, 0, 570, 60));

    // Whole rows, several at once, nothing editable.
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QModelIndex cell = grid->model()->index(0, 2);
    QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
    // The model refuses writes itself, not only the view, so a program call cannot change a cell
    // either.
    QVERIFY(!grid->model()->setData(cell, QStringLiteral("1")));
    grid->selectRow(0);
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    // With SelectRows, one selected row covers all seven model columns.
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 7);
}

// Cell text starts at the grid's inner margin of 2 pixels, and the widths that the survey sets hold the widest
// texts of their columns. Liberation Sans draws the serial a pixel or two wider than the design's font: it is
// drawn a little narrower, whole, never elided or cut off.
void TestTFMain::cellsShowTheirWholeText()
{
    FakeDrivePlatform platform;
    // A 1000 GiB disk that is entirely free, with its label, serial and filesystem given directly.
    // The grid shows the serial in two hex groups.
    platform.setDrive(QLatin1Char('C'), {DriveType::Fixed, DiskSpace{1000 * 1024 * MiB, 1000 * 1024 * MiB, {}, std::nullopt},
                                         {QStringLiteral("System"), 0x9A8B7C6Du, QStringLiteral("fuseblk")}});
    TFMain window(platform, interactive);
    // The window is shown and exposed first, so that visualRect and grab reflect a laid-out
    // viewport.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(gridRows(window), QStringList{QStringLiteral("C:|System|lokale Festplatte|1024000|1024000|100 %|9A8B-7C6D|fuseblk")});

    auto *grid = component<QTableView>(window, "Gitter");
    QVERIFY(qobject_cast<GridLineDelegate *>(grid->itemDelegate()));
    const QFontMetrics metrics(grid->font());
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        const QModelIndex cell = grid->model()->index(0, column);
        // textRect is the cell rectangle after the delegate's inner margin, which is 2 pixels on
        // the left.
        const QRect text = GridLineDelegate::textRect(grid->visualRect(cell));
        QCOMPARE(text.left() - grid->visualRect(cell).left(), 2);
        const QString shown = cell.data().toString();
        // fittingFont gives a font in which the text fits the width. Every column except the
        // serial must keep the grid font unchanged, so only the serial may shrink.
        const QFontMetrics drawn(GridLineDelegate::fittingFont(grid->font(), shown, text.width()));
        QVERIFY2(drawn.horizontalAdvance(shown) <= text.width(),
                 qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(shown).arg(drawn.horizontalAdvance(shown)).arg(text.width())));
        if (column != SurveyTable::Serial - 1)
            QCOMPARE(drawn.horizontalAdvance(shown), metrics.horizontalAdvance(shown));
    }

    // The serial as drawn: its ink starts at the margin and runs as far as the whole text does; an elided
    // text would end in a short "…" well before it.
    const QRect serial = grid->visualRect(grid->model()->index(0, SurveyTable::Serial - 1));
    // The pixels of the serial cell, as painted by the delegate.
    const QImage image = grid->viewport()->grab(serial).toImage();
    int first = -1;
    int last = -1;
    // The scan stops one pixel short of the right edge. Any pixel with gray below 128 counts as
    // ink.
    for (int x = 0; x < image.width() - 1; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
    }
    // The first ink lies at the 2-pixel margin, or one pixel later because of the glyph's side
    // bearing.
    QVERIFY2(first >= 2 && first <= 3, qPrintable(QString::number(first)));
    const QString serialText = QStringLiteral("9A8B-7C6D");
    // This is where the fitted serial should end: the margin plus its advance, using the same
    // fitting font, computed for a width 3 pixels under the cell's.
    const int textEnd = 2 + QFontMetrics(GridLineDelegate::fittingFont(grid->font(), serialText, serial.width() - 3))
                                .horizontalAdvance(serialText);
    // The last ink lies within 3 pixels of that end, so the whole serial was drawn. It also lies
    // before the cell's final pixel column.
    QVERIFY2(last >= textEnd - 3 && last < serial.width() - 1, qPrintable(QString::number(last)));
}

void TestTFMain::optionTogglesAndRefreshesAtOnce_data()
{
    // Each row names an option and one grid row that must appear while that option is off.
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("changedRow");
    QTest::newRow("lokal off lists every drive") << "lokal" << "D:||CD-Rom|||||";
    // In KB mode, 100 GiB is 104857600 and 40 GiB is 41943040. The percentage and the other
    // columns do not change.
    QTest::newRow("Mbytes off shows KB") << "Mbytes" << "C:|Volume C|lokale Festplatte|104857600|41943040|40 %|012C-004D|ext4";
}

void TestTFMain::optionTogglesAndRefreshesAtOnce()
{
    QFETCH(QString, option);
    QFETCH(QString, changedRow);
    FakeDrivePlatform platform;
    layOutMachine(platform);
    TFMain window(platform, interactive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList first = gridRows(window);
    QAction *item = action(window, qPrintable(option));

    // Triggering the action both toggles its check and refreshes the grid at once, with no F5
    // needed.
    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY2(gridRows(window).contains(changedRow), qPrintable(gridRows(window).join(QLatin1Char('\n'))));
    item->trigger();
    QVERIFY(item->isChecked());
    // Switching the option back restores exactly the rows from the start.
    QCOMPARE(gridRows(window), first);
}

void TestTFMain::refreshKeyPicksUpNewDriveAndResizes()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    TFMain window(platform, interactive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // "threeRows" means the title row plus the rows for C and E. The window is 574 pixels wide
    // around the 570-pixel grid.
    const QSize threeRows = window.size();
    QCOMPARE(threeRows.width(), 574);

    // Only the fake platform learns of G. The window shows it after the next refresh.
    platform.setMeasured(QLatin1Char('G'), DriveType::Fixed, 8 * 1024 * MiB, 1024 * MiB);
    QTest::keyClick(&window, Qt::Key_F5);
    QCOMPARE(gridRows(window).size(), 3);
    QVERIFY(gridRows(window).last().startsWith(QLatin1String("G:|")));
    // The extra row makes the window 20 pixels taller and leaves its width unchanged.
    QCOMPARE(window.size(), threeRows + QSize(0, 20));
    auto *grid = component<QTableView>(window, "Gitter");
    QCOMPARE(grid->geometry(), QRect(0, 0, 570, 80));
    // The whole grid stays visible between menu and status bar.
    QVERIFY(grid->mapTo(&window, grid->rect().bottomRight()).y() < window.statusBar()->geometry().top());
    QVERIFY(grid->mapTo(&window, grid->rect().bottomRight()).x() < window.width());

    // A machine without fixed disks: the header row alone.
    FakeDrivePlatform empty;
    TFMain bare(empty, interactive);
    // With no drives only the title row remains, so the window is 40 pixels shorter than with two
    // drives.
    QCOMPARE(bare.size(), threeRows - QSize(0, 2 * 20));
}

void TestTFMain::settingProblemsInTheStatusBar()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    const QStringList problems = {QStringLiteral("„laufwerke.ini“: Die Zeile „D:=/srv“ wird übergangen: …."),
                                  QStringLiteral("„laufwerke.ini“: Zur Zeile „F=/run“: … RAM-Disk ….")};
    platform.setSettingProblems(problems);
    TFMain window(platform, interactive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStatusBar *bar = component<QStatusBar>(window, "StatusBar1");
    // The status bar shows all problems in one line joined by spaces, and its tooltip lists them
    // one per line.
    QCOMPARE(bar->currentMessage(), problems.join(QLatin1Char(' ')));
    QCOMPARE(bar->toolTip(), problems.join(QLatin1Char('\n')));
    auto *grid = component<QTableView>(window, "Gitter");
    // Even with a long message, the grid still ends above the status bar.
    QVERIFY(grid->mapTo(&window, grid->rect().bottomRight()).y() < bar->geometry().top());

    // Put right, the next refresh clears the message.
    platform.setSettingProblems({});
    QTest::keyClick(&window, Qt::Key_F5);
    // A refresh reads the problems again, and an empty list clears both the message and the
    // tooltip.
    QCOMPARE(bar->currentMessage(), QString());
    QCOMPARE(bar->toolTip(), QString());
}

void TestTFMain::userCannotResize()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    TFMain window(platform, interactive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Equal minimum and maximum sizes fix the window. Together with the missing minimize and
    // maximize buttons and the disabled size grip, this leaves no way to resize it.
    QCOMPARE(window.minimumSize(), window.size());
    QCOMPARE(window.maximumSize(), window.size());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!window.statusBar()->isSizeGripEnabled());
    const QSize size = window.size();
    // A resize from code is also held to the fixed size.
    window.resize(size + QSize(100, 100));
    QCOMPARE(window.size(), size);
}

void TestTFMain::endKeyClosesTheWindow()
{
    FakeDrivePlatform platform;
    TFMain window(platform, interactive);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Alt+F4 reaches the exit action, which hides the window.
    QTest::keyClick(&window, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!window.isVisible());
}

void TestTFMain::statusBarNamesDrivesWithoutLetter()
{
    FakeDrivePlatform platform;
    layOutMachine(platform);
    // Mount points that have no drive letter, as reported by the platform.
    platform.setWithoutLetter({QStringLiteral("/srv/z1"), QStringLiteral("/srv/z2")});
    TFMain window(platform, interactive);
    // They are listed comma-separated after a fixed prefix.
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ohne Laufwerksbuchstaben: /srv/z1, /srv/z2"));
    // A refresh that finds letters for all clears it, and menu commands never write the letters.
    platform.setWithoutLetter({});
    action(window, "Aktualisieren1")->trigger();
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    action(window, "lokal")->trigger();
    // Neither a refresh nor an option toggle asks the platform to keep its letters.
    QCOMPARE(platform.keepLettersCount(), 0);
}

void TestTFMain::batchRecordsAndRequestsTheEnd()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QTemporaryDir folder;
    FakeDrivePlatform platform;
    layOutMachine(platform);
    // '/GUI' is no "/gui": the window records.
    TFMain window(platform, QStringLiteral("/GUI"), fixture.writeIni(folder.path()));
    QCOMPARE(window.batch(), TFMain::Batch::Recorded);
    // The recording asked the platform once to keep its letters.
    QCOMPARE(platform.keepLettersCount(), 1);
    QCOMPARE(serverRows(fixture).size(), 1);
    // Only the fixed disks C and E are recorded, with their sizes in MB as the grid shows them.
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet, Frei FROM Laufwerke ORDER BY Laufwerk")),
             (QStringList{QStringLiteral("C|102400|40960"), QStringLiteral("E|20480|3")}));
}

void TestTFMain::batchErrorIsShownAndWindowStays()
{
    // This path points to a file that does not exist, so the batch cannot find a database.
    QTemporaryDir folder;    // holds no "plattwart.ini"
    FakeDrivePlatform platform;
    layOutMachine(platform);
    // The window is built inside the lambda so that closeBoxesDuring can close the boxes the
    // constructor raises and return their captions and texts. std::optional lets the window
    // outlive the lambda.
    std::optional<TFMain> made;
    const QList<Box> boxes = closeBoxesDuring(
        [&] { made.emplace(platform, QString(), folder.filePath(QStringLiteral("plattwart.ini"))); });
    TFMain &window = *made;
    QCOMPARE(window.batch(), TFMain::Batch::Failed);
    // Two boxes appear: "Kein Provider" under the display name, then the database connection
    // message.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].caption + QStringLiteral(": ") + boxes[0].text, QStringLiteral("Plattwart: Kein Provider"));
    QVERIFY2(boxes[1].text.startsWith(QLatin1String("Die Verbindung zur Datenbank")), qPrintable(boxes[1].text));
    // The survey stays on show and the menu serves.
    QCOMPARE(gridRows(window).size(), 2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    action(window, "lokal")->trigger();
    // With "lokal" off, all four drives appear, which shows the menu still works after the failed
    // batch.
    QCOMPARE(gridRows(window).size(), 4);
}

QTEST_MAIN(TestTFMain)
#include "tst_tfmain.moc"
