#include "boxcloser.h"
#include "filterline.h"
#include "historywindow.h"
#include "overviewfleet.h"
#include "overviewwindow.h"
#include "restartableserver.h"
#include "tfanzeige.h"
#include "viewerconnection.h"
#include "viewerfixture.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QtTest>

#include <memory>

// The viewer left open while its PostgreSQL server stops and starts again, as after a database restart: F5
// (and "Übersicht", "Verlauf") opens the connection again, and the status line tells "no connection" from a
// day without rows. Registered offscreen and under Xvfb with xcb.
class TestViewerReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void refreshAfterARestart();
    void refreshWhileTheServerIsDown();
    void noConnectionAtStartIsNoEmptyDay();
    void overviewAndHistoryAfterARestart();

private:
    void restart();
    void halt();
    void resume();
    // The viewer on the fixture fleet at its reference day; its boxes closed.
    QList<Box> openViewer();

    TemporarySettings m_settings;
    std::unique_ptr<RestartableServer> m_server;
    std::unique_ptr<ViewerFixture> m_data;
    std::unique_ptr<Tfanzeige> m_window;
};

namespace {

constexpr int fleetRows = 7;   // overviewfleet's rows on its reference day

QString texts(const QList<Box> &boxes)
{
    QStringList shown;
    for (const Box &box : boxes)
        shown.append(box.text);
    return shown.join(QLatin1Char('\n'));
}

} // namespace

void TestViewerReconnect::initTestCase()
{
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer"));
}

void TestViewerReconnect::init()
{
    m_server = std::make_unique<RestartableServer>();
    PLATTWART_REQUIRE_TEST_DATABASE(*m_server);
    m_data = std::make_unique<ViewerFixture>(Database::Engine::PostgreSQL, m_server->superuser());
    PLATTWART_REQUIRE_TEST_DATABASE(m_data->fixture);
}

void TestViewerReconnect::cleanup()
{
    m_window.reset();
    m_data.reset();
    m_server.reset();
}

void TestViewerReconnect::halt()
{
    QString output;
    QVERIFY2(m_server->halt(output), qPrintable(output));
}

void TestViewerReconnect::resume()
{
    QString output;
    QVERIFY2(m_server->resume(output), qPrintable(output));
}

void TestViewerReconnect::restart()
{
    halt();
    resume();
}

QList<Box> TestViewerReconnect::openViewer()
{
    return closeBoxesDuring([this] {
        m_window = std::make_unique<Tfanzeige>(m_data->iniPath);
        m_window->datum()->setDate(overviewfleet::referenceDay);
        m_window->show();
    });
}

// The server restarted between two F5: the second finds the old connection lost and reads on a new one.
void TestViewerReconnect::refreshAfterARestart()
{
    QVERIFY(openViewer().isEmpty());
    QCOMPARE(m_window->grid()->model()->rowCount(), fleetRows);
    restart();
    const QList<Box> boxes = closeBoxesDuring([this] { m_window->refreshAction()->trigger(); });
    QVERIFY2(boxes.isEmpty(), qPrintable(texts(boxes)));
    QCOMPARE(m_window->grid()->model()->rowCount(), fleetRows);
    QCOMPARE(m_window->rowCount()->text(), QStringLiteral("7 von 7 Zeilen"));
}

// While the server is down, F5 says why and the status line says that there is no connection; once it is
// back, the next F5 shows the day again.
void TestViewerReconnect::refreshWhileTheServerIsDown()
{
    QVERIFY(openViewer().isEmpty());
    halt();
    const QList<Box> down = closeBoxesDuring([this] { m_window->refreshAction()->trigger(); });
    QCOMPARE(down.size(), 1);
    QVERIFY2(down[0].text.contains(QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden: Unter "
                                                  "dem Host und Port der Verbindungszeichenfolge nimmt kein "
                                                  "Datenbankserver Verbindungen an.")),
             qPrintable(down[0].text));
    QVERIFY2(!down[0].text.contains(QStringLiteral("()")), qPrintable(down[0].text));
    QCOMPARE(m_window->grid()->model()->rowCount(), 0);
    QCOMPARE(m_window->rowCount()->text(), ViewerConnection::noConnectionText());
    // Typing in the filter counts no rows while there is no connection.
    QTest::keyClicks(m_window->filterLine(), QStringLiteral("a"));
    QCOMPARE(m_window->rowCount()->text(), ViewerConnection::noConnectionText());
    m_window->filterLine()->clear();

    resume();
    const QList<Box> back = closeBoxesDuring([this] { m_window->refreshAction()->trigger(); });
    QVERIFY2(back.isEmpty(), qPrintable(texts(back)));
    QCOMPARE(m_window->grid()->model()->rowCount(), fleetRows);
    QCOMPARE(m_window->rowCount()->text(), QStringLiteral("7 von 7 Zeilen"));
}

// A connection that fails at start is no day without recordings.
void TestViewerReconnect::noConnectionAtStartIsNoEmptyDay()
{
    halt();
    const QList<Box> boxes = openViewer();
    QVERIFY(!boxes.isEmpty());
    QCOMPARE(m_window->rowCount()->text(), ViewerConnection::noConnectionText());
    QVERIFY(m_window->rowCount()->text() != QStringLiteral("0 von 0 Zeilen"));

    resume();
    const QList<Box> back = closeBoxesDuring([this] { m_window->refreshAction()->trigger(); });
    QVERIFY2(back.isEmpty(), qPrintable(texts(back)));
    QCOMPARE(m_window->grid()->model()->rowCount(), fleetRows);
}

void TestViewerReconnect::overviewAndHistoryAfterARestart()
{
    QVERIFY(openViewer().isEmpty());
    restart();
    QList<Box> boxes = closeBoxesDuring([this] { m_window->overviewAction()->trigger(); });
    QVERIFY2(boxes.isEmpty(), qPrintable(texts(boxes)));
    auto *overview = m_window->findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    QVERIFY(overview);
    QCOMPARE(overview->table()->model()->rowCount(), fleetRows);

    restart();
    QTableView *grid = m_window->grid();
    boxes = closeBoxesDuring([grid] { Q_EMIT grid->activated(grid->model()->index(0, 0)); });
    QVERIFY2(boxes.isEmpty(), qPrintable(texts(boxes)));
    QVERIFY(m_window->findChild<HistoryWindow *>());
}

QTEST_MAIN(TestViewerReconnect)
#include "tst_viewerreconnect.moc"
