#include "connectionstring.h"
#include "database.h"
#include "freeport.h"
#include "plattwarterror.h"
#include "testdatabase.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The failures that an administrator meets first when connecting to PostgreSQL, against a real server: each
// told in German with what to do, libpq's own text after it for the log, no password shown.
class TestConnectFailure : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toldInGerman_data();
    void toldInGerman();
    void lostConnectionToldInGerman();
};

namespace {

const QString lead = QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden: ");
const QString engineSays = QStringLiteral(" Die Datenbank meldet: „");

// A socket of 127.0.0.1 that listens and never accepts: the kernel completes the handshake, nothing answers.
class SilentListener
{
public:
    SilentListener()
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_socket, 4) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

} // namespace

void TestConnectFailure::toldInGerman_data()
{
    QTest::addColumn<QStringList>("changes");   // "Key=value" over the test server's connection string
    QTest::addColumn<QString>("cause");         // the German sentences after the lead
    QTest::addColumn<QString>("original");      // a part of libpq's text after them

    // A port that nothing listens on.
    QTest::newRow("refused port")
        << QStringList{QStringLiteral("Port=%1").arg(freeport::any())}
        << "Unter dem Host und Port der Verbindungszeichenfolge nimmt kein Datenbankserver Verbindungen an."
        << "Connection refused";
    QTest::newRow("wrong password")
        << QStringList{"Password=falsch"}
        << "Der Datenbankserver hat die Anmeldung abgewiesen: Benutzer oder Passwort stimmen nicht."
        << "password authentication failed";
    // No password in the string and no password file: the hint names ~/.pgpass.
    QTest::newRow("no password")
        << QStringList{"Password=", "Passfile=/nonexistent/pgpass"}
        << "Der Datenbankserver verlangt ein Passwort, und keines ist angegeben. Es gehört in die "
           "Verbindungszeichenfolge (Password=…) oder, besser, in die Datei ~/.pgpass"
        << "no password supplied";
    QTest::newRow("unknown database")
        << QStringList{"Database=gibt_es_nicht"}
        << "Die Datenbank gibt es auf dem Datenbankserver nicht."
        << "does not exist";
    // The port of a listener that takes the connection and never answers (see toldInGerman).
    QTest::newRow("timeout")
        << QStringList{"Port=listener", "Connect Timeout=2"}
        << "Der Datenbankserver hat nicht rechtzeitig geantwortet (Connect Timeout)."
        << "timeout expired";
}

void TestConnectFailure::toldInGerman()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, cause);
    QFETCH(QString, original);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    const SilentListener silent;
    QVERIFY(silent.port() > 0);

    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    const QString password = settings.value(QStringLiteral("Password"));
    for (const QString &change : changes) {
        const QString key = change.section(QLatin1Char('='), 0, 0);
        const QString value = change.section(QLatin1Char('='), 1);
        settings.setValue(key, value == QLatin1String("listener") ? QString::number(silent.port()) : value);
    }
    Database database;
    database.setConnectionString(settings.toString());
    const QString message = TestDatabase::thrownMessage([&] { database.open(); });
    QVERIFY2(message.startsWith(lead + cause), qPrintable(message));
    QVERIFY2(message.contains(engineSays), qPrintable(message));
    QVERIFY2(message.indexOf(original) > message.indexOf(engineSays), qPrintable(message));
    QVERIFY2(message.endsWith(QStringLiteral("“")), qPrintable(message));
    QVERIFY2(!message.contains(password), "the message shows the password");
}

// A server that ends the session (as a restart does) is told in German, and the message ends in a sentence.
void TestConnectFailure::lostConnectionToldInGerman()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database viewer;
    viewer.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(viewer.open());
    QueryResult pid = viewer.exec(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.next());
    const int backend = pid.value(0).toInt();
    Database administrator;
    administrator.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(administrator.open());
    QVERIFY_THROWS_NO_EXCEPTION(administrator.exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}));

    const QString message = TestDatabase::thrownMessage([&] { viewer.exec(QStringLiteral("SELECT 1")); });
    QVERIFY2(message.contains(QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen.")), qPrintable(message));
    QVERIFY2(!message.contains(QStringLiteral("()")), qPrintable(message));
    QVERIFY(viewer.isLost());
    QVERIFY(!administrator.isLost());
}

QTEST_GUILESS_MAIN(TestConnectFailure)
#include "tst_connectfailure.moc"
