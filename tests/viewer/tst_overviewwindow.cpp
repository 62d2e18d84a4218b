/*
 * Drives the viewer's main window, Tfanzeige, built from an ini that the database fixture writes
 * into a temporary folder. The tests set the date to overviewfleet::referenceDay, open the
 * overview by Ctrl+U or its action, and read the overview table's model, whose order follows the
 * view's sorting and filter. History windows are looked up as children named "Verlauf" of the main
 * window, so the overview and the day grid find the same windows. Modal message boxes are accepted
 * by a zero-interval timer that records their text. The TemporarySettings member keeps the state
 * of closed windows out of the real home folder.
 */
#include "tfanzeige.h"
#include "alertcolours.h"
#include "daymodel.h"
#include "historywindow.h"
#include "overviewfleet.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "temporarysettings.h"
#include "testdatabase.h"
#include "viewerfixture.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// The window "Übersicht" opened from the viewer on the fixture fleet: rows, order, colours, the filter,
// sorting, the status line and opening "Verlauf"; both windows as screen readers see them.
class TestOverviewWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer")); }
    void overviewOfTheFleet_data() { TestDatabase::addEngineRows(); }
    void overviewOfTheFleet();
    void malformedThresholds_data();
    void malformedThresholds();
    void earlierSchemaSaysOnceHowToUpgrade_data() { TestDatabase::addEngineRows(); }
    void earlierSchemaSaysOnceHowToUpgrade();
    void oneHistoryFromGridAndOverview_data() { TestDatabase::addEngineRows(); }
    void oneHistoryFromGridAndOverview();

private:
    // Closed windows save their state there, never in the real home.
    TemporarySettings m_settings;
};

namespace {

// Reads one column's display texts in the model's current row order, so it sees sorting and
// filtering as shown.
QStringList column(const QAbstractItemModel &model, OverviewModel::Column column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

// Each drive appears as "server:letter", in row order.
QStringList drives(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.append(model.index(row, OverviewModel::Server).data().toString() + QLatin1Char(':')
                     + model.index(row, OverviewModel::Laufwerk).data().toString());
    }
    return names;
}

// The history windows open on parent, by their titles: all of them belong to the viewer's window.
QStringList openHistories(const QWidget &parent)
{
    // findChildren searches the whole tree under the parent, so every history window of the viewer
    // is found, whichever window opened it.
    QStringList titles;
    for (const HistoryWindow *history : parent.findChildren<HistoryWindow *>(QStringLiteral("Verlauf")))
        titles << history->windowTitle();
    return titles;
}

HistoryWindow *historyTitled(const QWidget &parent, const QString &title)
{
    for (HistoryWindow *history : parent.findChildren<HistoryWindow *>(QStringLiteral("Verlauf"))) {
        if (history->windowTitle() == title)
            return history;
    }
    // Null when no history window has that title.
    return nullptr;
}

// A real window to a screen reader: a frame or a dialog, named by its title.
void verifyTopLevelWindow(QWidget *window)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window);
    QVERIFY(accessible);
    // On failure the unexpected role is printed in hexadecimal.
    QVERIFY2(accessible->role() == QAccessible::Window || accessible->role() == QAccessible::Dialog,
             qPrintable(QString::number(accessible->role(), 16)));
    QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
    QVERIFY(window->isWindow());
}

} // namespace

void TestOverviewWindow::overviewOfTheFleet()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    QTemporaryDir folder;
    const QString iniPath = fixture.writeIni(folder.path());
    {
        // epsilon's single drive warns from 60 % on.
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::Append));
        // The leading newline keeps the new section on a line of its own even when the written ini
        // does not end with one.
        ini.write("\n[Schwellen epsilon]\nWarnung=60 %\n");
    }

    Tfanzeige window(iniPath);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Setting the date loads that day's grid, which the colour checks below read.
    window.datum()->setDate(overviewfleet::referenceDay);
    // The day grid follows the thresholds: epsilon:C at 50 % is amber, alpha:D at 46 % is not.
    const QAbstractItemModel *grid = window.grid()->model();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString server = grid->index(row, DayModel::Server).data().toString();
        const QVariant colour = grid->index(row, DayModel::Prozent).data(Qt::BackgroundRole);
        if (server == QStringLiteral("epsilon"))
            QCOMPARE(colour, QVariant(alertcolours::warning()));
        if (server == QStringLiteral("alpha") && grid->index(row, DayModel::Laufwerk).data() == QStringLiteral("D"))
            QVERIFY(!colour.isValid());
    }

    // The button beside the date picker, and Ctrl+U.
    auto *button = window.findChild<QToolButton *>(QStringLiteral("btnUebersicht"));
    // The button is checked for text and placement: in the same parent as the date picker, to its
    // right and with the same top edge.
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Übersicht"));
    QCOMPARE(button->parentWidget(), window.datum()->parentWidget());
    QVERIFY(button->geometry().left() > window.datum()->geometry().right());
    QCOMPARE(button->geometry().top(), window.datum()->geometry().top());
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    auto *overview = window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    QVERIFY(overview);
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QCOMPARE(overview->windowTitle(), QStringLiteral("Übersicht zum 30.06.2024"));
    verifyTopLevelWindow(overview);

    const QAbstractItemModel &rows = *overview->table()->model();
    // Rows come grouped by status, worst first: critical, warning, stale, then OK.
    QCOMPARE(drives(rows), QStringList({"beta:D", "beta:C", "alpha:C", "epsilon:C", "gamma:C", "delta:E", "alpha:D"}));
    QCOMPARE(column(rows, OverviewModel::Status),
             QStringList({"kritisch", "kritisch", "Warnung", "Warnung", "veraltet", "OK", "OK"}));
    // Drives without a forecast full day leave the days cell empty.
    QCOMPARE(column(rows, OverviewModel::Tage), QStringList({"3", "", "12", "", "", "141", ""}));
    QCOMPARE(column(rows, OverviewModel::VollAm),
             QStringList({"03.07.2024", "kein Rückgang", "12.07.2024", "zu wenige Messungen", "kein Rückgang",
                          "18.11.2024", "kein Rückgang"}));
    // gamma's last recording is 20.06.2024, ten days before the reference day, and gamma is the
    // row marked stale.
    QCOMPARE(column(rows, OverviewModel::Datum).at(4), QStringLiteral("20.06.2024"));
    QCOMPARE(column(rows, OverviewModel::Kapazitaet).at(2), QStringLiteral("200.000 MB"));
    QCOMPARE(column(rows, OverviewModel::Frei).at(2), QStringLiteral("60.000 MB"));
    // 60000 of 200000 MB free gives 30 %.
    QCOMPARE(column(rows, OverviewModel::Prozent).at(2), QStringLiteral("30,00 %"));
    // The trend carries its sign, a thousands point and one decimal, whether falling or rising.
    QCOMPARE(column(rows, OverviewModel::Trend).at(2), QStringLiteral("-5.000,0 MB/Tag"));
    QCOMPARE(column(rows, OverviewModel::Trend).at(6), QStringLiteral("+100,0 MB/Tag"));
    QCOMPARE(rows.headerData(OverviewModel::VollAm, Qt::Horizontal).toString(), QStringLiteral("voll am"));
    // The forecast's range and basis where its day shows, nowhere else.
    const QString rangeTip = rows.index(2, OverviewModel::VollAm).data(Qt::ToolTipRole).toString();
    // The tooltip starts with the forecast, and its basis follows on a new line.
    QVERIFY2(rangeTip.startsWith(QStringLiteral("Prognose: voraussichtlich voll am 12.07.2024 (in 12 Tagen)\nTrend über ")),
             qPrintable(rangeTip));
    QCOMPARE(rows.index(2, OverviewModel::Tage).data(Qt::ToolTipRole).toString(), rangeTip);
    QVERIFY(!rows.index(2, OverviewModel::Server).data(Qt::ToolTipRole).isValid());

    // Only problem rows are coloured, every cell of them.
    const QList<QVariant> colours = {alertcolours::critical(), alertcolours::critical(),
                                     alertcolours::warning(),      alertcolours::warning(),
                                     alertcolours::stale(),    QVariant(),
                                     QVariant()};
    // A problem row colours all of its cells alike; OK rows have no background.
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int cell = 0; cell < OverviewModel::ColumnCount; ++cell)
            QCOMPARE(rows.index(row, cell).data(Qt::BackgroundRole), colours.at(row));
    }
    // Five servers (alpha to epsilon), seven drives, and five problems, the rows that are not OK.
    QCOMPARE(overview->counts()->text(), QStringLiteral("5 Server, 7 Laufwerke, 5 Probleme"));

    // "nur Probleme" hides the OK rows.
    overview->problemsOnly()->click();
    QCOMPARE(drives(rows), QStringList({"beta:D", "beta:C", "alpha:C", "epsilon:C", "gamma:C"}));
    // A second click clears the filter, and all seven rows are back.
    overview->problemsOnly()->click();
    QCOMPARE(rows.rowCount(), 7);

    // A click on a column's title sorts by it: the lowest share first, then the fewest days left with the
    // empty cells last.
    QHeaderView *header = overview->table()->horizontalHeader();
    // Clicks the middle of a column's title, using its position in the header's viewport.
    const auto clickTitle = [header](OverviewModel::Column column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    clickTitle(OverviewModel::Prozent);
    QCOMPARE(column(rows, OverviewModel::Prozent).first(), QStringLiteral("5,00 %"));
    QCOMPARE(column(rows, OverviewModel::Prozent).last(), QStringLiteral("70,50 %"));
    clickTitle(OverviewModel::Tage);
    // The three forecast days ascend, and the four empty cells come last.
    QCOMPARE(column(rows, OverviewModel::Tage), QStringList({"3", "12", "141", "", "", "", ""}));
    clickTitle(OverviewModel::Tage);
    // A second click reverses the order, so the 3 ends up last.
    QCOMPARE(column(rows, OverviewModel::Tage).last(), QStringLiteral("3"));

    // Enter opens the drive's "Verlauf" as of the reference day, as does a double-click.
    clickTitle(OverviewModel::Server);
    // Sorted by server, gamma comes after alpha, beta, delta and epsilon, in the last row.
    QCOMPARE(drives(rows).at(6), QStringLiteral("gamma:C"));
    overview->table()->setCurrentIndex(rows.index(6, OverviewModel::Status));
    QTest::keyClick(overview->table(), Qt::Key_Return);
    QCOMPARE(openHistories(window), QStringList{QStringLiteral("Verlauf – gamma C:")});
    auto *history = window.findChild<HistoryWindow *>(QStringLiteral("Verlauf"));
    QVERIFY(QTest::qWaitForWindowExposed(history));
    verifyTopLevelWindow(history);
    QCOMPARE(history->findChild<QLabel *>(QStringLiteral("Prognose"))->text(), QStringLiteral("kein Rückgang"));
    history->close();
    // The closed history leaves the children later, not at once, so the check retries.
    QTRY_VERIFY(openHistories(window).isEmpty());
    const QRect cell = overview->table()->visualRect(rows.index(0, OverviewModel::Laufwerk));
    // After the server sort, row 0 is one of alpha's two drives; its letter is read from the cell,
    // since the test leaves their order open.
    QTest::mouseClick(overview->table()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(overview->table()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(openHistories(window),
             QStringList{QStringLiteral("Verlauf – alpha %1:").arg(rows.index(0, OverviewModel::Laufwerk).data().toString())});
}

void TestOverviewWindow::malformedThresholds_data()
{
    QTest::addColumn<QByteArray>("schwellen");
    QTest::addColumn<QStringList>("named");     // what the message names
    QTest::newRow("malformed value") << QByteArray("\n[Schwellen PC1:C]\nKritisch=zehn\n")
                                     << QStringList{"[Schwellen PC1:C]", "Kritisch", "\"zehn\""};
    QTest::newRow("line without =") << QByteArray("\n[Schwellen]\nWarnung 99 %\n")
                                    << QStringList{"[Schwellen]", "\"Warnung 99 %\""};
    // The message also shows the expected form of a named section.
    QTest::newRow("section without the blank") << QByteArray("\n[SchwellenPC1]\nWarnung=50 %\n")
                                               << QStringList{"[SchwellenPC1]", "[Schwellen NAME]"};
}

void TestOverviewWindow::malformedThresholds()
{
    QFETCH(QByteArray, schwellen);
    QFETCH(QStringList, named);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QTemporaryDir folder;
    const QString iniPath = fixture.writeIni(folder.path());
    {
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::Append));
        ini.write(schwellen);
    }
    QStringList messages;
    // With an interval of 0 the timer fires each time the event loop runs, including inside a
    // modal box's own loop. That lets the viewer's construction and the overview action return
    // after their message.
    QTimer closer;
    closer.setInterval(0);
    connect(&closer, &QTimer::timeout, &closer, [&messages] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            messages.append(box->text());
            box->accept();
        }
    });
    closer.start();

    // At the start the message names section and line, or key and value; the day still shows.
    Tfanzeige window(iniPath);
    // Exactly one message at start, naming every part listed for the case.
    QCOMPARE(messages.size(), 1);
    for (const QString &part : std::as_const(named))
        QVERIFY2(messages.first().contains(part), qPrintable(messages.first()));
    // The overview is refused with the same message rather than judged by other limits.
    window.overviewAction()->trigger();
    // The same message again, and no overview window is created.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1), messages.first());
    QVERIFY(!window.findChild<OverviewWindow *>());
}

// A database of the schema before the drive table: the overview shows the same rows, and the status bar
// names the script that makes it faster, once.
void TestOverviewWindow::earlierSchemaSaysOnceHowToUpgrade()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine, TestDatabase::Schema::Earlier);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database db;
    db.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(db.open());
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(db));
    QTemporaryDir folder;
    Tfanzeige window(fixture.writeIni(folder.path()));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.datum()->setDate(overviewfleet::referenceDay);
    // Before the overview opens, the status bar is empty.
    QVERIFY(window.statusBar()->currentMessage().isEmpty());

    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    auto *overview = window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    QVERIFY(overview);
    // Without the epsilon threshold section used in overviewOfTheFleet, epsilon:C counts as OK and
    // sorts last.
    QCOMPARE(drives(*overview->table()->model()),
             QStringList({"beta:D", "beta:C", "alpha:C", "gamma:C", "delta:E", "alpha:D", "epsilon:C"}));
    // The message names the schema script for the fixture's engine.
    const QString script = engine == Database::Engine::SQLite ? QStringLiteral("schema/sqlite.sql")
                                                              : QStringLiteral("schema/postgresql.sql");
    QVERIFY2(window.statusBar()->currentMessage().contains(script), qPrintable(window.statusBar()->currentMessage()));
    overview->close();
    window.statusBar()->clearMessage();
    QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
    // Opened a second time, the overview leaves the cleared status bar empty, so the hint shows
    // only once.
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
}

// "Verlauf" opens one way: the day grid and the overview ask for the same window of a drive, whichever
// asks first, and it outlives the overview.
void TestOverviewWindow::oneHistoryFromGridAndOverview()
{
    QFETCH(Database::Engine, engine);
    ViewerFixture data(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
    Tfanzeige window(data.iniPath);
    window.datum()->setDate(overviewfleet::referenceDay);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *grid = window.grid();
    // Makes the matching row current, the last one if several match, then presses Return. With no
    // match, Return acts on whatever row was current.
    const auto enterOnGridRow = [grid](const QString &server, const QString &letter) {
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, DayModel::Server).data() == server
                && grid->model()->index(row, DayModel::Laufwerk).data() == letter)
                grid->setCurrentIndex(grid->model()->index(row, DayModel::Server));
        }
        QTest::keyClick(grid, Qt::Key_Return);
    };
    const QString alphaC = QStringLiteral("Verlauf – alpha C:");
    const QString betaD = QStringLiteral("Verlauf – beta D:");

    enterOnGridRow(QStringLiteral("alpha"), QStringLiteral("C"));
    QCOMPARE(openHistories(window), QStringList{alphaC});
    HistoryWindow *fromGrid = historyTitled(window, alphaC);
    QTRY_COMPARE(QApplication::activeWindow(), fromGrid);

    window.overviewAction()->trigger();
    QPointer<OverviewWindow> overview = window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    QVERIFY(overview);
    // The overview must be active before Return is sent to it, so the following activation checks
    // show a change.
    overview->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), overview.data());
    const QAbstractItemModel &rows = *overview->table()->model();
    QCOMPARE(drives(rows).mid(0, 3), QStringList({"beta:D", "beta:C", "alpha:C"}));
    overview->table()->setCurrentIndex(rows.index(2, OverviewModel::Server));
    QTest::keyClick(overview->table(), Qt::Key_Return);
    // Enter on alpha:C in the overview finds the window the grid opened and activates it, without
    // a second window.
    QCOMPARE(openHistories(window), QStringList{alphaC});
    QCOMPARE(historyTitled(window, alphaC), fromGrid);
    QTRY_COMPARE(QApplication::activeWindow(), fromGrid);

    overview->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), overview.data());
    overview->table()->setCurrentIndex(rows.index(0, OverviewModel::Server));
    QTest::keyClick(overview->table(), Qt::Key_Return);
    HistoryWindow *fromOverview = historyTitled(window, betaD);
    QVERIFY(fromOverview);
    QTRY_COMPARE(QApplication::activeWindow(), fromOverview);
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    enterOnGridRow(QStringLiteral("beta"), QStringLiteral("D"));
    QCOMPARE(openHistories(window).size(), 2);
    // The grid in turn reuses the beta:D window that the overview opened.
    QCOMPARE(historyTitled(window, betaD), fromOverview);
    QTRY_COMPARE(QApplication::activeWindow(), fromOverview);

    overview->close();
    // The QPointer turns null once the overview is deleted; both histories stay, because they
    // belong to the main window.
    QTRY_VERIFY(!overview);
    QCOMPARE(openHistories(window).size(), 2);
    QVERIFY(fromOverview->isVisible());
}

QTEST_MAIN(TestOverviewWindow)
#include "tst_overviewwindow.moc"
