/*
 * Drives a real viewer window on the configuration's INI file for today's date and checks what it
 * shows for the machine named in PLATTWART_MACHINE. initTestCase builds and shows the one window
 * that all three tests share, and QtTest runs them in declared order: the grid test waits for the
 * rows, the overview test opens and closes the overview, and the history test opens the history
 * from the grid. Each test saves a grab of its window to the shots folder.
 */
#include "configuration.h"
#include "daymodel.h"
#include "drivechartview.h"
#include "historywindow.h"
#include "overviewwindow.h"
#include "tfanzeige.h"

#include <QDateEdit>
#include <QDir>
#include <QTableView>
#include <QtTest>

namespace {

// The folder for the windows' pictures (PLATTWART_SHOTS), and the machine that recorded (PLATTWART_MACHINE).
QString shot(const QString &name)
{
    // With PLATTWART_SHOTS unset, pictures go to the working directory.
    return QDir(qEnvironmentVariable("PLATTWART_SHOTS", QStringLiteral("."))).filePath(name);
}

QString machine()
{
    return qEnvironmentVariable("PLATTWART_MACHINE");
}

// Returns the first grid row whose server is the machine and whose drive is letter, or -1 when
// there is none.
int rowOf(const Tfanzeige &window, const QString &letter)
{
    const QAbstractItemModel *grid = window.grid()->model();
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->index(row, DayModel::Server).data().toString() == machine()
            && grid->index(row, DayModel::Laufwerk).data().toString() == letter)
            return row;
    }
    return -1;
}

} // namespace

// The viewer on Windows, on the SQLite file beside it that plattwart.exe recorded today: the day grid
// shows the machine's rows, "Übersicht" opens, "Verlauf" paints the drive's day.
class TestViewerWine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void gridShowsTheMachine();
    void overviewOpens();
    void historyPaints();
    void cleanupTestCase() { m_window.reset(); }

private:
    std::unique_ptr<Tfanzeige> m_window;
};

void TestViewerWine::initTestCase()
{
    // Every check compares against the machine name, so it must be set.
    QVERIFY(!machine().isEmpty());
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer"));
    m_window = std::make_unique<Tfanzeige>(configuration::iniPath());
    m_window->datum()->setDate(QDate::currentDate());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestViewerWine::gridShowsTheMachine()
{
    // Retried, since the grid may fill after the window is exposed.
    QTRY_VERIFY(rowOf(*m_window, QStringLiteral("C")) >= 0);
    QVERIFY(rowOf(*m_window, QStringLiteral("D")) >= 0);
    QVERIFY(m_window->grab().save(shot(QStringLiteral("viewer-grid.png"))));
}

void TestViewerWine::overviewOpens()
{
    m_window->overviewAction()->trigger();
    OverviewWindow *overview = nullptr;
    // The assignment inside the condition keeps the found window for the lines below, while QTRY
    // repeats until it exists and is visible.
    QTRY_VERIFY((overview = m_window->findChild<OverviewWindow *>()) && overview->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QVERIFY(overview->grab().save(shot(QStringLiteral("viewer-uebersicht.png"))));
    overview->close();
}

void TestViewerWine::historyPaints()
{
    const int row = rowOf(*m_window, QStringLiteral("D"));
    QVERIFY(row >= 0);
    m_window->grid()->setCurrentIndex(m_window->grid()->model()->index(row, DayModel::Laufwerk));
    QTest::keyClick(m_window->grid(), Qt::Key_Return);
    HistoryWindow *history = nullptr;
    QTRY_VERIFY((history = m_window->findChild<HistoryWindow *>(QStringLiteral("Verlauf"))) && history->isVisible());
    // The title joins the machine and the drive letter with an en dash and ends the letter with a
    // colon.
    QCOMPARE(history->windowTitle(), QStringLiteral("Verlauf – %1 D:").arg(machine()));
    QVERIFY(QTest::qWaitForWindowExposed(history));
    const ChartLayout &layout = history->chart().chartLayout();
    QCOMPARE(layout.shownDays.last().day, QDate::currentDate());
    // Today's free space as a point or the end of a line, painted in the free space's colour.
    const QPointF today = layout.lonePoints.isEmpty() ? layout.freeRuns.last().last() : layout.lonePoints.last();
    const QImage chart = history->findChild<DriveChartView *>(QStringLiteral("Diagramm"))->grab().toImage();
    // Layout points are in device-independent pixels; scaling by the image's devicePixelRatio
    // finds the same spot in the grabbed image.
    const QColor colour = chart.pixelColor((today * chart.devicePixelRatio()).toPoint());
    // Blue must exceed red by more than 60, so the pixel is clearly bluish.
    QVERIFY2(colour.blue() > colour.red() + 60, qPrintable(colour.name()));
    QVERIFY(history->grab().save(shot(QStringLiteral("viewer-verlauf.png"))));
}

QTEST_MAIN(TestViewerWine)
#include "tst_viewerwine.moc"
