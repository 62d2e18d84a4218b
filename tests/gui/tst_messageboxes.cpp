/*
 * Tests the program's modal message boxes: the no-provider notice, errorbox::show and
 * errorbox::run, which turns a thrown exception into an error box. A modal box blocks in its own
 * event loop, so each test calls expectBox before the call under test. This arms a single-shot
 * timer that fires inside that loop, where inspectAndCloseBox copies what the box shows into
 * m_seen and clicks Ok. The call then returns and the test checks m_seen. init clears m_seen
 * before each test, and cleanup stops the timer when no box appeared.
 */
#include "errorbox.h"
#include "messageboxprovidernotice.h"
#include "plattwarterror.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

const QString title = QStringLiteral("Plattwart Prüfung");

// What a modal box showed before the test closed it.
struct SeenBox
{
    // Stays false until inspectAndCloseBox has found a box, so a test can tell a box that never
    // appeared from one with empty fields.
    bool found = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QRect geometry;
    // The available area of the box's screen, used for the centring check.
    QRect screen;
};

} // namespace

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noProviderBox();
    void noProviderBoxIsCentredOverAnActiveWindow();
    void errorBox_data();
    void errorBox();
    void runShowsRaisedErrors_data();
    void runShowsRaisedErrors();
    void runWithoutErrorShowsNothing();

private:
    void expectBox();
    void inspectAndCloseBox();

    QTimer m_boxCloser;
    SeenBox m_seen;
};

void TestMessageBoxes::initTestCase()
{
    // The tests expect every box's caption to equal this display name.
    QGuiApplication::setApplicationDisplayName(title);
    m_boxCloser.setSingleShot(true);
    // A zero interval makes the timer fire on the first pass of the next event loop that runs,
    // which is the modal box's own loop.
    m_boxCloser.setInterval(0);
    connect(&m_boxCloser, &QTimer::timeout, this, &TestMessageBoxes::inspectAndCloseBox);
}

void TestMessageBoxes::init()
{
    m_seen = SeenBox();
}

// The next modal box is looked at, and closed, from the event loop that it runs.
void TestMessageBoxes::expectBox()
{
    m_boxCloser.start();
}

void TestMessageBoxes::cleanup()
{
    // Without this, a test that showed no box would leave the self-restarting timer running into
    // the next test.
    m_boxCloser.stop();
}

void TestMessageBoxes::inspectAndCloseBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // When no modal box is up yet, the timer is started again so it retries on a later pass of the
    // loop.
    if (!box) {
        m_boxCloser.start();
        return;
    }
    m_seen = SeenBox{true,
                     box->windowTitle(),
                     box->text(),
                     box->icon(),
                     box->standardButtons(),
                     box->windowModality(),
                     box->geometry(),
                     box->screen()->availableGeometry()};
    // Clicking Ok ends the box's modal loop, so the call that showed the box returns to the test.
    box->button(QMessageBox::Ok)->click();
}

void TestMessageBoxes::noProviderBox()
{
    MessageBoxProviderNotice notice;
    expectBox();
    notice.showNoProvider();
    QVERIFY(m_seen.found);
    QCOMPARE(m_seen.caption, title);
    QCOMPARE(m_seen.text, QStringLiteral("Kein Provider"));
    QCOMPARE(m_seen.icon, QMessageBox::NoIcon);
    QCOMPARE(m_seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_seen.modality, Qt::ApplicationModal);
}

void TestMessageBoxes::noProviderBoxIsCentredOverAnActiveWindow()
{
    QWidget window;
    window.setGeometry(10, 10, 200, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    MessageBoxProviderNotice notice;
    expectBox();
    notice.showNoProvider();
    QVERIFY(m_seen.found);
    // The box's centre is compared with the centre of its screen's available area, allowing 2
    // pixels either way.
    const QPoint offset = m_seen.geometry.center() - m_seen.screen.center();
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2, qPrintable(QStringLiteral("box at %1,%2 %3x%4 screen %5x%6")
                                                           .arg(m_seen.geometry.x())
                                                           .arg(m_seen.geometry.y())
                                                           .arg(m_seen.geometry.width())
                                                           .arg(m_seen.geometry.height())
                                                           .arg(m_seen.screen.width()).arg(m_seen.screen.height())));
}

void TestMessageBoxes::errorBox_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // In the expected texts, a full stop is appended unless the message already ends in a full
    // stop or an exclamation mark.
    QTest::newRow("full stop added") << "Datenbank nicht gefunden" << "Datenbank nicht gefunden.";
    QTest::newRow("full stop kept") << "Datenbank nicht gefunden." << "Datenbank nicht gefunden.";
    QTest::newRow("question mark sorts after the full stop") << "Datenbank gefunden?" << "Datenbank gefunden?.";
    QTest::newRow("exclamation mark kept") << "Datenbank fehlt!" << "Datenbank fehlt!";
}

void TestMessageBoxes::errorBox()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    expectBox();
    errorbox::show(message);
    QVERIFY(m_seen.found);
    QCOMPARE(m_seen.caption, title);
    QCOMPARE(m_seen.text, expected);
    QCOMPARE(m_seen.icon, QMessageBox::Critical);
    QCOMPARE(m_seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(m_seen.modality, Qt::ApplicationModal);
}

void TestMessageBoxes::runShowsRaisedErrors_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("expected");
    // Each row raises a different exception type; the umlauts check that the text reaches the box
    // intact.
    QTest::newRow("database error") << std::function<void()>([] {
        throw DatabaseError(QStringLiteral("Verbindung abgelehnt"));
    }) << "Verbindung abgelehnt.";
    QTest::newRow("error of the system") << std::function<void()>([] {
        throw PlattwartError(QStringLiteral("Laufwerk fehlt: Ä"));
    }) << "Laufwerk fehlt: Ä.";
    QTest::newRow("standard exception") << std::function<void()>([] {
        throw std::runtime_error("Speicher erschöpft");
    }) << "Speicher erschöpft.";
}

void TestMessageBoxes::runShowsRaisedErrors()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, expected);
    QWidget window;
    expectBox();
    // run returns false when the handler threw, after showing the error box.
    QVERIFY(!errorbox::run(&window, handler));
    QVERIFY(m_seen.found);
    QCOMPARE(m_seen.text, expected);
    QCOMPARE(m_seen.icon, QMessageBox::Critical);
    QCOMPARE(m_seen.caption, title);
}

void TestMessageBoxes::runWithoutErrorShowsNothing()
{
    bool ran = false;
    expectBox();
    QVERIFY(errorbox::run(nullptr, [&ran] { ran = true; }));
    QVERIFY(ran);
    // Gives the armed timer a chance to fire; with no modal box it only restarts itself, so found
    // must stay false.
    QCoreApplication::processEvents();
    QVERIFY(!m_seen.found);
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
