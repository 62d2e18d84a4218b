/*
 * Checks the step that reads the connection string from plattwart.ini and opens a Database with
 * it. The tests cover where the INI lies, which file contents count as naming no provider, and how
 * the notice and the thrown message look then. init gives every test a new empty temporary folder,
 * and iniPath puts the INI there, so no test sees another's file. CountingNotice counts notices
 * instead of showing them, so a test can assert how often OpenConfiguredConnection shows one. The
 * real stderr notice is checked on its own by capturing file descriptor 2.
 */
#include "configuredconnection.h"
#include "database.h"
#include "inifile.h"
#include "plattwarterror.h"
#include "stderrprovidernotice.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Counts the notices instead of showing them.
class CountingNotice : public ProviderNotice
{
public:
    // Each call adds one, so a test can tell a notice shown once from one shown twice or not at
    // all.
    void showNoProvider() override { ++count; }
    int count = 0;
};

// True only if the file opened and every byte was written. Truncate makes a second write to the
// same path replace the earlier contents instead of overwriting only their start.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// What the code under test writes to standard error while action runs.
QByteArray capturedStderr(const std::function<void()> &action)
{
    // Whatever stdio still holds for stderr goes to the real stream before the descriptor is
    // swapped, so it does not end up in the capture.
    std::fflush(stderr);
    // The duplicate keeps the real standard error reachable, so it can be put back on descriptor 2
    // afterwards.
    const int saved = ::dup(STDERR_FILENO);
    // An anonymous temporary file takes descriptor 2 while action runs; tmpfile removes it again
    // when it is closed.
    std::FILE *capture = std::tmpfile();
    ::dup2(::fileno(capture), STDERR_FILENO);
    action();
    // Flushed again before restoring, otherwise text that action left in the buffer would go to
    // the real standard error instead of the capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // Writing left the position at the end; rewinding lets fread start at the first captured byte.
    std::rewind(capture);
    QByteArray text;
    char buffer[256];
    // Reads in chunks of up to 256 bytes until fread returns 0 at end of file.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;)
        text.append(buffer, qsizetype(n));
    std::fclose(capture);
    return text;
}

} // namespace

// QTest calls init before every slot, so each test starts with its own fresh m_iniFolder.
class TestConfiguredConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void iniFileLiesBesideTheExecutable();
    void noProviderNoticeThenError_data();
    void noProviderNoticeThenError();
    void emptyValueFailsWithoutNotice();
    void configuredConnectionOpens_data();
    void configuredConnectionOpens();
    void relativeSqlitePathFromIniFolder();
    void openConnectionIsReplaced();
    void longValueIsCut();
    void stderrNotice();

private:
    // The INI path inside the current test's folder. It is only valid after init has run.
    QString iniPath() const { return m_iniFolder->filePath(QStringLiteral("plattwart.ini")); }

    // Replaced in each init. This deletes the previous QTemporaryDir, and with it the earlier
    // folder and everything a test wrote there.
    std::unique_ptr<QTemporaryDir> m_iniFolder;
};

void TestConfiguredConnection::init()
{
    m_iniFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_iniFolder->isValid());
}

void TestConfiguredConnection::iniFileLiesBesideTheExecutable()
{
    // configuration::iniPath takes no folder. The test expects the fixed file name in the same
    // folder as the running test binary.
    const QFileInfo ini(configuration::iniPath());
    QCOMPARE(ini.fileName(), QStringLiteral("plattwart.ini"));
    QCOMPARE(ini.absoluteDir(), QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir());
}

void TestConfiguredConnection::noProviderNoticeThenError_data()
{
    QTest::addColumn<QByteArray>("contents");  // null: no file at all
    QTest::newRow("missing file") << QByteArray();
    // For every row here, readProvider returns '*'. The key may sit in another section, have
    // another name, lack its '=', or be '*' itself, bare or in quotes.
    QTest::newRow("missing section") << QByteArray("[Anderes]\nProvider=Provider=SQLite;Data Source=x.db\n");
    QTest::newRow("missing key") << QByteArray("[DB]\nDatenbank=Provider=SQLite;Data Source=x.db\n");
    QTest::newRow("key without =") << QByteArray("[DB]\nProvider\n");
    QTest::newRow("explicit *") << QByteArray("[DB]\nProvider=*\n");
    QTest::newRow("* in quotes") << QByteArray("[DB]\nProvider = \"*\"\n");
}

void TestConfiguredConnection::noProviderNoticeThenError()
{
    QFETCH(QByteArray, contents);
    // The check is isNull, not isEmpty, so only the missing-file row writes nothing.
    if (!contents.isNull())
        QVERIFY(writeFile(iniPath(), contents));
    // A missing provider and an explicit '*' both read as '*', so they take the same path below.
    QCOMPARE(configuration::readProvider(iniPath()), QStringLiteral("*"));

    Database database;
    CountingNotice notice;
    // As the tests use it, thrownMessage returns the message of what the lambda throws, and a null
    // string when nothing was thrown.
    const QString message = TestDatabase::thrownMessage([&] {
        configuration::OpenConfiguredConnection(database, notice, iniPath());
    });
    // The notice comes exactly once, and the error still follows: showing the notice does not take
    // the place of the failure.
    QCOMPARE(notice.count, 1);
    QVERIFY(!database.isOpen());
    // The file looked for is named, and the form the ini takes shown.
    const QString lead = contents.isNull() ? QStringLiteral("Die Konfigurationsdatei „%1“ gibt es nicht.")
                                           : QStringLiteral("Die Konfigurationsdatei „%1“ nennt im Abschnitt [DB] keinen Provider.");
    QVERIFY2(message.contains(lead.arg(iniPath())), qPrintable(message));
    // The message also shows an example line. Its key is Provider, and its value is itself a
    // connection string that starts with Provider=, which gives the doubled
    // 'Provider=Provider=SQLite'.
    QVERIFY2(message.contains(QStringLiteral(" Sie nennt die Datenbank unter der Zeile „[DB]“ in der Zeile "
                                             "„Provider=Provider=SQLite;Data Source=")), qPrintable(message));
    // The whole message must fit on one line.
    QVERIFY(!message.contains(QLatin1Char('\n')));
    // The failed attempt creates nothing. With no INI the folder stays empty; otherwise only the
    // INI written above is there.
    QVERIFY(QDir(m_iniFolder->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                == (contents.isNull() ? QStringList() : QStringList{QStringLiteral("plattwart.ini")}));
}

void TestConfiguredConnection::emptyValueFailsWithoutNotice()
{
    // An empty value is not '*'. The test expects a DatabaseError and no notice.
    QVERIFY(writeFile(iniPath(), "[DB]\nProvider=\n"));
    Database database;
    CountingNotice notice;
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             configuration::OpenConfiguredConnection(database, notice, iniPath()));
    QCOMPARE(notice.count, 0);
    QVERIFY(!database.isOpen());
}

void TestConfiguredConnection::configuredConnectionOpens_data()
{
    // Adds one row per engine under the column named engine, which configuredConnectionOpens
    // fetches.
    TestDatabase::addEngineRows();
}

void TestConfiguredConnection::configuredConnectionOpens()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    // writeIni puts plattwart.ini with the fixture's connection string into the test folder and
    // returns its path. fixtureWritesIni in tst_database checks its exact contents.
    const QString path = fixture.writeIni(m_iniFolder->path());

    Database database;
    CountingNotice notice;
    QVERIFY_THROWS_NO_EXCEPTION(configuration::OpenConfiguredConnection(database, notice, path));
    QCOMPARE(notice.count, 0);
    QVERIFY(database.isOpen());
    QCOMPARE(database.engine(), engine);
    // The row goes in through the opened connection and comes back through runCli. This shows the
    // connection reached the fixture's own database.
    QVERIFY_THROWS_NO_EXCEPTION(database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES (?)"),
                                     {QStringLiteral("PRUEFLING")}));
    QString rows;
    QVERIFY(fixture.runCli(QStringLiteral("SELECT Server FROM Server"), rows));
    QCOMPARE(rows.trimmed(), QStringLiteral("PRUEFLING"));
}

// The INI's folder, not the working directory, anchors a relative path.
void TestConfiguredConnection::relativeSqlitePathFromIniFolder()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QVERIFY(QDir(m_iniFolder->path()).mkpath(QStringLiteral("daten")));
    QVERIFY(QFile::copy(fixture.sqliteFile(), m_iniFolder->filePath(QStringLiteral("daten/platten.db"))));
    QVERIFY(writeFile(iniPath(), "[DB]\nProvider=Provider=SQLite;Data Source=daten/platten.db\n"));

    // The working directory moves to an empty folder. A path resolved against it would miss the
    // copy, and the listing check below would show any file created there.
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    Database database;
    CountingNotice notice;
    const QString message = TestDatabase::thrownMessage(
        [&] { configuration::OpenConfiguredConnection(database, notice, iniPath()); });
    // Restored before any assertion can return early, so a failed check does not leave later tests
    // in the wrong directory.
    QVERIFY(QDir::setCurrent(previous));

    QVERIFY2(message.isNull(), qPrintable(message));
    QVERIFY(database.isOpen());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Querying Laufwerke shows that the opened file is the copied fixture database, not a new
    // empty one.
    QVERIFY_THROWS_NO_EXCEPTION(database.exec(QStringLiteral("SELECT COUNT(*) FROM Laufwerke")));
}

void TestConfiguredConnection::openConnectionIsReplaced()
{
    TestDatabase first(Database::Engine::SQLite);
    TestDatabase second(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(first);
    PLATTWART_REQUIRE_TEST_DATABASE(second);
    Database database;
    // The database is already open on the first fixture, so OpenConfiguredConnection below has to
    // deal with an open connection.
    database.setConnectionString(first.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());

    CountingNotice notice;
    QVERIFY_THROWS_NO_EXCEPTION(configuration::OpenConfiguredConnection(database, notice,
                                                               second.writeIni(m_iniFolder->path())));
    // The counts 0 and 1 show that the insert reached only the second database: the earlier
    // connection was replaced, not kept.
    QVERIFY_THROWS_NO_EXCEPTION(database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES ('ZWEITE')")));
    QString firstRows;
    QString secondRows;
    QVERIFY(first.runCli(QStringLiteral("SELECT COUNT(*) FROM Server"), firstRows));
    QVERIFY(second.runCli(QStringLiteral("SELECT COUNT(*) FROM Server"), secondRows));
    QCOMPARE(firstRows.trimmed(), QStringLiteral("0"));
    QCOMPARE(secondRows.trimmed(), QStringLiteral("1"));

    // A failing step leaves no connection to the earlier database open.
    QVERIFY(writeFile(iniPath(), "[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n"));
    // No fehlt.db exists in the folder, so the open fails. The database must not still be open on
    // the second fixture afterwards.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             configuration::OpenConfiguredConnection(database, notice, iniPath()));
    QVERIFY(!database.isOpen());
    QCOMPARE(notice.count, 0);
}

// Characters past the 2047th are not read: here they would name a file that does not exist.
void TestConfiguredConnection::longValueIsCut()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    QVERIFY(QFile::copy(fixture.sqliteFile(), m_iniFolder->filePath(QStringLiteral("p.db"))));
    const QByteArray lead = "Provider=SQLite;Data Source=";
    const QByteArray file = "p.db";
    // The value is made exactly IniFile::maxValueLength long. With the 2047 of the comment above:
    // lead 28 and file 4 leave 2015 characters of padding, that is 1007 times './' (2014
    // characters) plus one '/'.
    const qsizetype paddingSize = IniFile::maxValueLength - lead.size() - file.size();
    // Segments of './' and extra slashes keep the path pointing at p.db in the INI's folder,
    // whatever its length.
    QByteArray padding = QByteArray("./").repeated(paddingSize / 2);
    padding.append(QByteArray(paddingSize - padding.size(), '/'));
    const QByteArray value = lead + padding + file;
    QCOMPARE(value.size(), IniFile::maxValueLength);
    // The suffix pushes the value past the limit. The open succeeds only if reading stops at the
    // limit and the suffix is dropped.
    QVERIFY(writeFile(iniPath(), "[DB]\nProvider=" + value + "-abgeschnitten\n"));

    Database database;
    CountingNotice notice;
    QVERIFY_THROWS_NO_EXCEPTION(configuration::OpenConfiguredConnection(database, notice, iniPath()));
    QVERIFY(database.isOpen());
    // readProvider cuts the value at the same limit as the opening step.
    QCOMPARE(configuration::readProvider(iniPath()).size(), IniFile::maxValueLength);
}

void TestConfiguredConnection::stderrNotice()
{
    StderrProviderNotice notice;
    // The real notice writes exactly one German line to standard error, compared here byte for
    // byte.
    QCOMPARE(capturedStderr([&] { notice.showNoProvider(); }), QByteArray("Kein Provider\n"));
}

QTEST_GUILESS_MAIN(TestConfiguredConnection)
#include "tst_configuredconnection.moc"
