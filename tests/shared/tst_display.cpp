#include "display.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The environment variables that decide which display Qt would use.
const char *const displayVariables[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                        "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"};

// A socket bound to an address; it listens when asked to, else connecting to it is refused.
// Closing it leaves a file-system socket behind as a stale file.
class TestSocket
{
public:
    TestSocket(const sockaddr *address, socklen_t length, bool listening)
        : m_fd(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // m_bound is true only when every step succeeded: socket, bind and, if listening is asked,
        // listen with a backlog of four; a failed step skips the later ones, and any descriptor is
        // still closed by the destructor.
        m_bound = m_fd >= 0 && ::bind(m_fd, address, length) == 0 && (!listening || ::listen(m_fd, 4) == 0);
    }
    // For an abstract socket closing releases the name; for a file-system socket only the
    // descriptor goes.
    ~TestSocket() { close(); }
    // Copying is deleted so that one descriptor is never closed by two objects.
    TestSocket(const TestSocket &) = delete;
    TestSocket &operator=(const TestSocket &) = delete;

    // With abstract set, sun_path begins with the zero byte left by the zero-initialised address
    // and the name follows it, so no file is created; otherwise path is a file-system path.
    static std::unique_ptr<TestSocket> unixSocket(const QByteArray &path, bool abstract, bool listening)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        // Only the used bytes are counted: an abstract name has no terminator, a path includes its
        // NUL. For the 20-byte "/tmp/.X11-unix/X4700" both give offsetof(sun_path) + 21, one for
        // the leading zero, the other for the trailing one.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(path.size()) + (abstract ? 0 : 1));
        return std::make_unique<TestSocket>(reinterpret_cast<sockaddr *>(&address), length, listening);
    }

    // A TCP socket on 127.0.0.1 at a port the system picks.
    static std::unique_ptr<TestSocket> tcpSocket(bool listening)
    {
        // The zeroed port lets bind choose a free one; tcpPort reads it back afterwards.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return std::make_unique<TestSocket>(reinterpret_cast<sockaddr *>(&address), socklen_t(sizeof address),
                                            listening);
    }

    bool isBound() const { return m_bound; }
    // Asks getsockname for the port assigned at bind and converts it from network byte order;
    // meant for the TCP sockets.
    int tcpPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        return ntohs(address.sin_port);
    }
    // Setting m_fd to -1 makes a second call, and the destructor after an explicit close, do
    // nothing.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    // Also -1 when socket() failed, in which case m_bound stays false.
    int m_fd;
    bool m_bound = false;
};

QString xDisplayForPort(int port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port - 6000);
}

} // namespace

class TestDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void isAvailable_data();
    void isAvailable();
    void programWithoutDisplayExits_data();
    void programWithoutDisplayExits();
    void realXServer();

private:
    void setEnvironment(const std::map<QByteArray, QString> &values);
    QString expand(QString value) const;

    // An empty optional marks a variable that was unset, so restoring tells it apart from one set
    // to an empty value.
    std::map<QByteArray, std::optional<QByteArray>> m_savedEnvironment;
    // Holds the Wayland socket files and stands for $DIR and XDG_RUNTIME_DIR in the rows.
    QTemporaryDir m_dir;
    // Listens on the abstract socket of display m_liveXNumber for the whole run.
    std::unique_ptr<TestSocket> m_liveX;
    std::unique_ptr<TestSocket> m_liveTcp;
    std::unique_ptr<TestSocket> m_liveWayland;
    // Closed in initTestCase already; its socket file stays in m_dir as the stale case.
    std::unique_ptr<TestSocket> m_staleWayland;
    // Both are -1 until initTestCase finds two free numbers.
    int m_liveXNumber = -1;
    int m_deadXNumber = -1;
    // Port of a TCP socket that was bound without listening and closed when initTestCase returned.
    int m_deadTcpPort = -1;
};

void TestDisplay::initTestCase()
{
    for (const char *name : displayVariables)
        m_savedEnvironment[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    QVERIFY(m_dir.isValid());

    // A local X display listens on the abstract socket that libxcb tries first; using it keeps the test
    // out of /tmp/.X11-unix. Display numbers that nothing uses are picked.
    for (int number = 4700; number < 4800 && m_deadXNumber < 0; ++number) {
        // The loop ends once a dead number is found, so at most two numbers are taken.
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // A file here means a local X server may own this number, so it is left alone.
        if (QFile::exists(QString::fromLatin1(path)))
            continue;
        // The first number that binds listens and becomes the live display; the next is only
        // bound, and when socket goes out of scope at the end of the iteration its abstract name
        // is freed, leaving a number nothing listens on.
        auto socket = TestSocket::unixSocket(path, true, m_liveXNumber < 0);
        // Bind fails when the abstract name is already taken; such numbers are skipped.
        if (!socket->isBound())
            continue;
        if (m_liveXNumber < 0) {
            m_liveX = std::move(socket);
            m_liveXNumber = number;
        } else {
            m_deadXNumber = number;
        }
    }
    // Fails the test case when the range held fewer than two usable numbers.
    QVERIFY(m_liveX && m_deadXNumber >= 0);

    m_liveTcp = TestSocket::tcpSocket(true);
    QVERIFY(m_liveTcp->isBound());
    // deadTcp is closed when initTestCase returns; only its port number is kept.
    const auto deadTcp = TestSocket::tcpSocket(false);
    QVERIFY(deadTcp->isBound());
    m_deadTcpPort = deadTcp->tcpPort();

    // wayland-lebt stays open and listening; rows reach it by name with XDG_RUNTIME_DIR set to
    // $DIR, or by full path.
    m_liveWayland = TestSocket::unixSocket(QFile::encodeName(m_dir.filePath(QStringLiteral("wayland-lebt"))),
                                           false, true);
    QVERIFY(m_liveWayland->isBound());
    m_staleWayland = TestSocket::unixSocket(QFile::encodeName(m_dir.filePath(QStringLiteral("wayland-alt"))),
                                            false, false);
    QVERIFY(m_staleWayland->isBound());
    // Closing after bind leaves the wayland-alt file in place with nothing behind it.
    m_staleWayland->close();
}

void TestDisplay::cleanupTestCase()
{
    // Each saved variable is put back, or unset if it was unset, undoing whatever the last row
    // left.
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

// Sets the display variables: those named in values, every other one unset.
void TestDisplay::setEnvironment(const std::map<QByteArray, QString> &values)
{
    // Variables missing from values, XDG_CURRENT_DESKTOP and XDG_SESSION_DESKTOP in every caller
    // here, are unset, so the desktop of the machine running the test cannot sway the result.
    for (const char *name : displayVariables) {
        const auto found = values.find(name);
        // A null QString means unset while an empty one sets the variable to empty: the rows
        // "nothing set" and "empty values" depend on this difference.
        if (found != values.end() && !found->second.isNull())
            qputenv(name, QFile::encodeName(expand(found->second)));
        else
            qunsetenv(name);
    }
}

// Each placeholder is replaced in turn; with live display 4700, ":$XLIVE.0" becomes ":4700.0".
// Needs initTestCase to have run, since it reads m_liveTcp.
QString TestDisplay::expand(QString value) const
{
    return value.replace(QStringLiteral("$DIR"), m_dir.path())
        .replace(QStringLiteral("$XLIVE"), QString::number(m_liveXNumber))
        .replace(QStringLiteral("$XDEAD"), QString::number(m_deadXNumber))
        .replace(QStringLiteral("$TCPLIVE"), xDisplayForPort(m_liveTcp->tcpPort()))
        .replace(QStringLiteral("$TCPDEAD"), xDisplayForPort(m_deadTcpPort));
}

void TestDisplay::isAvailable_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("xDisplay");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("runtimeDir");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<bool>("expected");
    // A null QString, which setEnvironment turns into an unset variable.
    const QString unset;

    QTest::newRow("nothing set") << unset << unset << unset << unset << unset << false;
    QTest::newRow("empty values") << "" << "" << "" << "" << "" << false;

    // Platforms that need no display server
    QTest::newRow("offscreen") << "offscreen" << unset << unset << unset << unset << true;
    QTest::newRow("minimal") << "minimal" << unset << unset << unset << unset << true;
    QTest::newRow("offscreen with options") << "offscreen:fontengine=freetype" << unset << unset << unset << unset
                                            << true;
    QTest::newRow("list falls back to offscreen") << "xcb;offscreen" << unset << unset << unset << unset << true;
    QTest::newRow("unknown platform") << "gibtsnicht" << unset << unset << unset << unset << false;

    // X
    QTest::newRow("xcb without DISPLAY") << "xcb" << unset << unset << unset << unset << false;
    QTest::newRow("X display that accepts") << unset << ":$XLIVE" << unset << unset << unset << true;
    QTest::newRow("X display that accepts, named xcb") << "xcb" << ":$XLIVE" << unset << unset << unset << true;
    QTest::newRow("X display with screen") << unset << ":$XLIVE.0" << unset << unset << unset << true;
    QTest::newRow("X display in unix/ form") << unset << "unix/:$XLIVE" << unset << unset << unset << true;
    // $XDEAD is the number whose abstract socket was freed in initTestCase.
    QTest::newRow("X display nobody listens on") << unset << ":$XDEAD" << unset << unset << unset << false;
    QTest::newRow("X over TCP that accepts") << unset << "$TCPLIVE" << unset << unset << unset << true;
    QTest::newRow("X over TCP nobody listens on") << unset << "$TCPDEAD" << unset << unset << unset << false;
    QTest::newRow("socket path, which libxcb does not take")
        << unset << "$DIR/wayland-lebt" << unset << unset << unset << false;
    QTest::newRow("no display number") << unset << "kaputt" << unset << unset << unset << false;
    QTest::newRow("display number no number") << unset << ":x" << unset << unset << unset << false;
    QTest::newRow("screen no number") << unset << ":$XLIVE.x" << unset << unset << unset << false;
    QTest::newRow("unknown protocol") << unset << "decnet/:$XLIVE" << unset << unset << unset << false;

    // Wayland
    QTest::newRow("Wayland that accepts") << "wayland" << unset << "wayland-lebt" << "$DIR" << unset << true;
    QTest::newRow("Wayland socket missing") << "wayland" << unset << "wayland-fehlt" << "$DIR" << unset << false;
    QTest::newRow("Wayland socket nobody listens on")
        << "wayland" << unset << "wayland-alt" << "$DIR" << unset << false;
    QTest::newRow("Wayland socket by path") << "wayland" << unset << "$DIR/wayland-lebt" << unset << unset << true;
    QTest::newRow("Wayland without runtime directory")
        << "wayland" << unset << "wayland-lebt" << unset << unset << false;
    QTest::newRow("Wayland session picks Wayland") << unset << unset << "wayland-lebt" << "$DIR" << "wayland" << true;
    // wayland-alt is the stale socket, so only the live X display can make this session available.
    QTest::newRow("Wayland session falls back to X") << unset << ":$XLIVE" << "wayland-alt" << "$DIR" << "wayland"
                                                     << true;
    QTest::newRow("Wayland outside a Wayland session") << unset << unset << "wayland-lebt" << "$DIR" << unset
                                                       << false;
    QTest::newRow("X session ignores Wayland") << unset << unset << "wayland-lebt" << "$DIR" << "x11" << false;
}

void TestDisplay::isAvailable()
{
    QFETCH(QString, platform);
    QFETCH(QString, xDisplay);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, runtimeDir);
    QFETCH(QString, sessionType);
    QFETCH(bool, expected);
    // All five variables are given, so each row starts from the same environment whatever the
    // previous row set.
    setEnvironment({{"QT_QPA_PLATFORM", platform},
                    {"DISPLAY", xDisplay},
                    {"WAYLAND_DISPLAY", waylandDisplay},
                    {"XDG_RUNTIME_DIR", runtimeDir},
                    {"XDG_SESSION_TYPE", sessionType}});
    QCOMPARE(display::isAvailable(), expected);
}

void TestDisplay::programWithoutDisplayExits_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("xDisplay");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("no display") << QString() << QString() << 1;
    QTest::newRow("X display nobody listens on") << QString() << ":$XDEAD" << 1;
    QTest::newRow("offscreen") << "offscreen" << QString() << 0;
}

// The probe creates its QGuiApplication after the check: a missing display that the check let through
// would end it with Qt's abort instead of exit status 1.
void TestDisplay::programWithoutDisplayExits()
{
    QFETCH(QString, platform);
    QFETCH(QString, xDisplay);
    QFETCH(int, exitCode);
    // XDG_RUNTIME_DIR points at the temporary directory and WAYLAND_DISPLAY is unset.
    setEnvironment({{"QT_QPA_PLATFORM", platform}, {"DISPLAY", xDisplay}, {"XDG_RUNTIME_DIR", m_dir.path()}});

    QProcess probe;
    // The probe runs in its own process, so a failing display check can end it without ending this
    // test.
    probe.start(QStringLiteral(DISPLAYPROBE_PATH), {});
    QVERIFY(probe.waitForFinished());
    // NormalExit rules out the abort a missing display would cause once the probe creates its
    // QGuiApplication.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), exitCode);
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    if (exitCode == 0) {
        QCOMPARE(errors, QString());
    } else {
        // On failure the probe must write exactly one line to standard error, beginning with its
        // name and the message.
        QVERIFY2(errors.startsWith(QStringLiteral("displayprobe: Keine Anzeige verfügbar")), qPrintable(errors));
        QCOMPARE(errors.count(QLatin1Char('\n')), 1);
        QVERIFY(errors.endsWith(QLatin1Char('\n')));
    }
}

// Against a real X server the check and Qt agree: available while it runs, not once it has ended.
void TestDisplay::realXServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    // -displayfd 1 makes Xvfb choose a free display number and write it to its standard output,
    // read here; -nolisten tcp keeps it off TCP and -noreset keeps it running after the probe, its
    // only client, disconnects.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QVERIFY(server.waitForStarted());
    // Waits for a whole line, since the number may arrive in pieces.
    while (!server.canReadLine())
        QVERIFY2(server.waitForReadyRead(), "Xvfb did not report its display");
    // Xvfb reports only the number, so a colon is added: "5" becomes ":5".
    const QString xDisplay = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
    setEnvironment({{"QT_QPA_PLATFORM", QStringLiteral("xcb")}, {"DISPLAY", xDisplay},
                    {"XDG_RUNTIME_DIR", m_dir.path()}});
    QVERIFY(display::isAvailable());

    QProcess probe;
    probe.start(QStringLiteral(DISPLAYPROBE_PATH), {});
    QVERIFY(probe.waitForFinished());
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    // Once the server has ended, the same environment must report no display.
    server.terminate();
    QVERIFY(server.waitForFinished());
    QVERIFY(!display::isAvailable());
}

// Creates only a QCoreApplication, so this process loads no platform plugin.
QTEST_GUILESS_MAIN(TestDisplay)
#include "tst_display.moc"
