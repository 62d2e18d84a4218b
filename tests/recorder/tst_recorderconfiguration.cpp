/*
 * Runs the recorder program as a child process in a fresh program folder and judges its exit code,
 * standard error and output, and the Server and Laufwerke rows it leaves in the database. Each
 * test builds its own TestDatabase fixture and ProgramFolder, and writes the INI before the run:
 * from the fixture, or as raw bytes when the test is about broken settings. The rows are then read
 * back through helpers such as serverRows, driveFigures and cliRows, and compared with
 * fixedDisks() of this machine. Tests that need PostgreSQL, extra disks or a host name of their
 * own skip where the machine cannot provide them.
 */
#include "connectionstring.h"
#include "extradisks.h"
#include "programfolder.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

// The program as a user or cron starts it: its first argument, its INI and pins, the host name, a display, its links.
class TestRecorderConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstArgument_data();
    void firstArgument();
    void usageRecordsNothing_data();
    void usageRecordsNothing();
    void brokenConfiguration_data();
    void brokenConfiguration();
    void passwordIsNeverShown();
    void wrongPinLinesAreNamed();
    void hostName_data();
    void hostName();
    void withDisplayBatchRecordsAndEnds();
    void withDisplayGuiOpensTheWindow();
    void linksNoWidgetOrGuiLibrary();
};

void TestRecorderConfiguration::firstArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("records");
    // Each row's records says whether a run without a display records the disks: only an exact
    // lowercase /gui in first place asks for the window, so a different case, a dash or a later
    // position leaves the batch run.
    QTest::newRow("none") << QStringList() << true;
    QTest::newRow("/GUI counts not") << QStringList{"/GUI"} << true;
    QTest::newRow("-gui counts not") << QStringList{"-gui"} << true;
    QTest::newRow("only the first counts") << QStringList{"/GUI", "/gui"} << true;
    QTest::newRow("/gui") << QStringList{"/gui"} << false;
    QTest::newRow("/gui with more") << QStringList{"/gui", "weiter"} << false;
    // Unlike --help, -h and /? in usageRecordsNothing_data, --hilfe is not a usage option, so the
    // program ignores it and records.
    QTest::newRow("another argument records") << QStringList{"--hilfe"} << true;
    QTest::newRow("-H counts not") << QStringList{"-H"} << true;
}

void TestRecorderConfiguration::usageRecordsNothing_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("--help") << "--help";
    QTest::newRow("-h") << "-h";
    QTest::newRow("/?") << "/?";
}

// The usage goes to standard output with status 0, and nothing is recorded, with a display too.
void TestRecorderConfiguration::usageRecordsNothing()
{
    QFETCH(QString, argument);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());

    // headless() and offscreen() give environments without and with a display; both runs share one
    // folder and database, so the second check would also see any rows the first run had left.
    for (const QProcessEnvironment &environment : {headless(), offscreen()}) {
        QProcess process;
        folder.start(process, {argument}, environment);
        // A program that opened the window instead of printing the usage would not end, and this
        // bounded wait fails the test instead of hanging it.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        // Only the usage's first line is fixed here; the text after it may change without breaking
        // the test.
        QVERIFY(process.readAllStandardOutput().startsWith("Aufruf: plattwart [/gui]\n"));
        QCOMPARE(serverRows(fixture), QStringList());
        QCOMPARE(driveFigures(fixture), QStringList());
    }
}

void TestRecorderConfiguration::firstArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, records);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());

    // run() without an environment starts the program with no display, which is why /gui fails in
    // the else branch.
    const Finished finished = folder.run(arguments);
    if (records) {
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(serverRows(fixture).size(), 1);
        // Each fixed disk of this machine gives one figures row; for example, three fixed disks
        // give three rows.
        QCOMPARE(driveFigures(fixture).size(), fixedDisks().size());
    } else {
        // The window needs a display: one line on standard error, and nothing is written.
        QCOMPARE(finished.exitCode, 1);
        // Exactly one newline means one message line and no further output from a failed start.
        QCOMPARE(finished.errorOutput.count(QLatin1Char('\n')), 1);
        QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: Keine Anzeige")), qPrintable(finished.errorOutput));
        QCOMPARE(serverRows(fixture), QStringList());
        QCOMPARE(driveFigures(fixture), QStringList());
    }
}

void TestRecorderConfiguration::brokenConfiguration_data()
{
    QTest::addColumn<QByteArray>("ini");        // null: no file
    QTest::addColumn<bool>("noProvider");
    QTest::addColumn<QString>("detail");
    // A connection string not configured: the file looked for is named, and the ini's form shown.
    QTest::newRow("no file") << QByteArray() << true
                             << "/plattwart.ini“ gibt es nicht. Sie nennt die Datenbank unter der Zeile „[DB]“";
    // The Provider key sits under [Datenbank], not [DB], so it is not read and the run reports
    // that there is no provider.
    QTest::newRow("no section DB") << QByteArray("[Datenbank]\nProvider=Provider=SQLite;Data Source=x.db\n") << true
                                   << "/plattwart.ini“ nennt im Abschnitt [DB] keinen Provider.";
    // A star counts as no provider; the message then shows an example line with Provider written
    // twice.
    QTest::newRow("explicit star") << QByteArray("[DB]\nProvider=*\n") << true
                                   << "„Provider=Provider=SQLite;Data Source=plattwart.db“";
    // An empty value is not reported as Kein Provider, and its empty detail matches any message,
    // so only the single failure line is checked.
    QTest::newRow("empty value") << QByteArray("[DB]\nProvider=\n") << false << "";
    QTest::newRow("Jet provider") << QByteArray("[DB]\nProvider=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\p.mdb\n")
                                  << false << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("missing database file") << QByteArray("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n")
                                           << false << "fehlt.db";
    // The value itself must start with Provider=; the message suggests the doubled form of the
    // line that was given.
    QTest::newRow("provider written once") << QByteArray("[DB]\nProvider=SQLite;Data Source=plattwart.db\n")
                                           << false << "lautet die Zeile „Provider=Provider=SQLite;…“";
    QTest::newRow("provider alone") << QByteArray("[DB]\nProvider=postgresql\n")
                                    << false << "lautet die Zeile „Provider=Provider=postgresql;…“";
    // Data Source names the INI itself, an existing file that is no SQLite database, so the detail
    // is the engine's name.
    QTest::newRow("not a database") << QByteArray("[DB]\nProvider=Provider=SQLite;Data Source=plattwart.ini\n")
                                    << false << "SQLite";
}

void TestRecorderConfiguration::brokenConfiguration()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, noProvider);
    QFETCH(QString, detail);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    if (!ini.isNull())
        folder.writeIni(ini);

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    const QStringList lines = finished.errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without a provider two lines are expected: Kein Provider, then the connection failure;
    // otherwise only the failure.
    QCOMPARE(lines.size(), noProvider ? 2 : 1);
    if (noProvider)
        QCOMPARE(lines.first(), QStringLiteral("Kein Provider"));
    QVERIFY2(lines.last().startsWith(QLatin1String("plattwart: Die Verbindung zur Datenbank konnte nicht hergestellt werden")),
             qPrintable(lines.last()));
    QVERIFY2(lines.last().contains(detail), qPrintable(lines.last()));
    // Nothing was created beside the program, its letter memory and its INI.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), ini.isNull() ? 2 : 3);
}

void TestRecorderConfiguration::passwordIsNeverShown()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    // A random 64-bit value in hex, such as Geheim followed by up to 16 hex digits, replaces the
    // fixture's password, so the login fails and the password is unlikely to turn up in the output
    // by chance.
    const QString password = QStringLiteral("Geheim%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    settings.setValue(QStringLiteral("Password"), password);
    folder.writeIni("[DB]\nProvider=" + settings.toString().toUtf8() + '\n');

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: Die Verbindung zur Datenbank")),
             qPrintable(finished.errorOutput));
    // The whole standard error is searched, not only its first line.
    QVERIFY2(!finished.errorOutput.contains(password), qPrintable(finished.errorOutput));
}

void TestRecorderConfiguration::wrongPinLinesAreNamed()
{
    const ExtraDisks disks(1, 1);
    if (!disks.isReady())
        QSKIP(qPrintable(disks.problem()));
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    const QString fixedDisk = disks.mountPoints().value(0);
    const QString ramDisk = disks.mountPoints().value(1);
    const QString nowhere = folder.path() + QStringLiteral("/nirgends");
    QFile pins(QDir(folder.path()).filePath(QStringLiteral("laufwerke.ini")));
    QVERIFY(pins.open(QIODevice::WriteOnly));
    // Five pin lines: D: carries a colon after its letter, C names /boot, X a folder that does not
    // exist and Y the RAM disk; these four are expected to be named in file order, while W names
    // the extra fixed disk and is the line followed.
    pins.write(QStringLiteral("[Laufwerke]\nD:=%1\nC=/boot\nX=%2\nY=%3\nW=%1\n").arg(fixedDisk, nowhere, ramDisk).toUtf8());
    pins.close();

    const Finished finished = folder.run();
    // Wrong pin lines are reported but do not fail the run.
    QCOMPARE(finished.exitCode, 0);
    const QStringList lines = finished.errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList named = {QStringLiteral("„D:=%1“").arg(fixedDisk), QStringLiteral("„C=/boot“"),
                               QStringLiteral("„X=%1“").arg(nowhere), QStringLiteral("„Y=%1“").arg(ramDisk)};
    QCOMPARE(lines.size(), named.size());
    for (int i = 0; i < named.size(); ++i) {
        QVERIFY2(lines[i].startsWith(QStringLiteral("plattwart: „laufwerke.ini“: ")), qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(named[i]), qPrintable(lines[i]));
    }
    // The fourth line belongs to Y, and its message has to give the RAM disk as the reason.
    QVERIFY2(lines[3].contains(QStringLiteral("RAM-Disk")), qPrintable(lines[3]));
    // The right line is followed: the extra disk is recorded as W.
    QVERIFY(driveFigures(fixture, QStringLiteral("WHERE Laufwerk = 'W'")).size() == 1);
}

void TestRecorderConfiguration::hostName_data()
{
    QTest::addColumn<QByteArrayList>("names");      // one run for each, in order
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorOutput");       // of the last run
    const QByteArray fortyNine(49, 'a');
    // U+1F5A5 is one character of two UTF-16 units; as the 50th character it fits, a cut never halves it.
    const QByteArray computer = "\xF0\x9F\x96\xA5";
    QTest::newRow("short name as it is") << QByteArrayList{"prüfstand-01"} << QStringList{"1|prüfstand-01"} << 0 << "";
    // 49 a's, the two-unit character and bc make 52 characters; the cut to 50 keeps the character
    // whole and drops bc.
    QTest::newRow("cut at a character") << QByteArrayList{fortyNine + computer + "bc"}
                                        << QStringList{QStringLiteral("1|") + QString::fromUtf8(fortyNine + computer)} << 0
                                        << QStringLiteral("plattwart: Der Rechnername „%1“ ist länger als 50 Zeichen; "
                                                          "aufgezeichnet wird unter „%2“.\n")
                                               .arg(QString::fromUtf8(fortyNine + computer + "bc"),
                                                    QString::fromUtf8(fortyNine + computer));
    // Both names share the same first 50 characters, 49 a's and x, so the second run records under
    // the first run's Server row; errorOutput is only the second run's warning.
    QTest::newRow("names alike share a row") << QByteArrayList{fortyNine + "x-eins", fortyNine + "x-zwei"}
                                             << QStringList{QStringLiteral("1|") + QString::fromUtf8(fortyNine + "x")} << 0
                                             << QStringLiteral("plattwart: Der Rechnername „%1“ ist länger als 50 Zeichen; "
                                                               "aufgezeichnet wird unter „%2“.\n")
                                                    .arg(QString::fromUtf8(fortyNine + "x-zwei"),
                                                         QString::fromUtf8(fortyNine + "x"));
    // An empty host name ends the run with status 1 before any row is written.
    QTest::newRow("empty name") << QByteArrayList{""} << QStringList() << 1
                                << "plattwart: Der Rechner hat keinen Namen, unter dem seine Laufwerke aufgezeichnet "
                                   "werden könnten.\n";
}

void TestRecorderConfiguration::hostName()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, servers);
    QFETCH(int, exitCode);
    QFETCH(QString, errorOutput);
    // A trial unshare with the no-op command true shows whether a process here can get a UTS
    // namespace of its own; without that the host names cannot be set and the test skips.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--uts"), QStringLiteral("true")}) != 0)
        QSKIP("This machine gives no process a host name of its own (unshare --uts needs root).");
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());

    Finished finished;
    // Only the last run's result is kept, so earlier runs are judged only through the rows they
    // left.
    for (const QByteArray &name : std::as_const(names))
        finished = folder.runAs(name);
    QCOMPARE(finished.errorOutput, errorOutput);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(serverRows(fixture), servers);
    const QString drives = cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerke")).value(0);
    // Each recording run adds one row per fixed disk: two names on a machine with 3 disks give 6;
    // a run that records no Server row gives 0.
    QCOMPARE(drives, QString::number(servers.isEmpty() ? 0 : names.size() * fixedDisks().size()));
}

void TestRecorderConfiguration::withDisplayBatchRecordsAndEnds()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    // With a display the batch runs from the window's creation; a recorded run ends by itself.
    const Finished finished = folder.run({}, offscreen());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(serverRows(fixture).size(), 1);
    QCOMPARE(driveFigures(fixture).size(), fixedDisks().size());
}

void TestRecorderConfiguration::withDisplayGuiOpensTheWindow()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ProgramFolder folder;
    QVERIFY(folder.isReady());
    fixture.writeIni(folder.path());
    QProcess process;
    folder.start(process, {QStringLiteral("/gui")}, offscreen());
    QVERIFY(process.waitForStarted());
    // The window waits for its user; a program that could not open it would have ended.
    QVERIFY2(!process.waitForFinished(3000), qPrintable(QString::fromUtf8(process.readAllStandardError())));
    // The window never ends by itself, so the process is killed and reaped before the database is
    // read.
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(serverRows(fixture), QStringList());
}

// The unattended run must start where no widget or GUI library can be loaded: the program names none.
void TestRecorderConfiguration::linksNoWidgetOrGuiLibrary()
{
    QProcess readelf;
    // readelf -d prints the program's dynamic section, whose NEEDED entries name the shared
    // libraries the loader must find.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(PLATTWART_PROGRAM)});
    QVERIFY2(readelf.waitForFinished(60000), qPrintable(readelf.errorString()));
    QCOMPARE(readelf.exitCode(), 0);
    QStringList needed;
    // A line such as "(NEEDED) Shared library: [libQt6Core.so.6]" yields the capture
    // libQt6Core.so.6.
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            needed << match.captured(1);
    }
    // filter matches substrings, so the check wants exactly one Qt Core library and none whose
    // name contains Widgets or Gui.
    QVERIFY2(needed.filter(QStringLiteral("libQt6Core")).size() == 1, qPrintable(needed.join(QLatin1Char(' '))));
    QCOMPARE(needed.filter(QStringLiteral("libQt6Widgets")), QStringList());
    QCOMPARE(needed.filter(QStringLiteral("libQt6Gui")), QStringList());
}

// The test process itself starts without a GUI application object, so it runs on machines with no
// display.
QTEST_GUILESS_MAIN(TestRecorderConfiguration)
#include "tst_recorderconfiguration.moc"
