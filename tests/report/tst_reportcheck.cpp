/*
 * Runs the check command of plattwart-report end to end against a fixture database and inspects
 * its one output line, exit code and error output. Each row of fleets_data names a fleet that
 * record() writes through Recordings, an INI fragment for writeIni and extra options. fleets()
 * then runs "pruefen" and compares the exit code, the text before " | " and the start of the
 * performance data. Every row is added once per engine, and the petabyte row is added for SQLite
 * alone. Other slots cover refused command lines, unreadable or unconfigured databases, and a 50
 * 000-drive fleet whose line must stay within DriveCheck's byte limits.
 */
#include "drivecheck.h"
#include "recordings.h"
#include "reportrun.h"
#include "testdatabase.h"

#include <QtTest>

// "plattwart-report pruefen" as a monitoring agent runs it: over a table of fleets, the first line, the
// performance data and the exit status, on SQLite and PostgreSQL. The fleets are recorded up to today,
// the day the check judges.
class TestReportCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fleets_data();
    void fleets();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void unreadableDatabaseIsUnknown();
    void troubledFleetStaysWithinTheLine();
};

namespace {

// Evaluated once at start-up, so the recordings, fullOn() and lastStale all share the same day.
const QDate today = QDate::currentDate();

// Twenty days of one drive up to lastDay, free space changing by perDay.
void daily(Recordings &recordings, const char *machine, const char *letter, qint64 capacity, qint64 freeOnLastDay,
           int perDay = 0, const QDate &lastDay = today)
{
    // Twenty days inclusive: lastDay-19 up to lastDay.
    const QDate first = lastDay.addDays(-19);
    // The first day's free space is chosen so that nineteen steps of perDay land on freeOnLastDay.
    // Example: the forecast fleet starts at 24000 - 19 * (-2000) = 62000 MB and falls 2000 a day
    // to 24000.
    recordings.addDaily(QString::fromUtf8(machine), QLatin1String(letter), first, lastDay, capacity,
                        freeOnLastDay - 19 * perDay, perDay);
}

// Three drives of two machines, well above every default limit and flat.
void healthy(Recordings &recordings)
{
    // Free shares are 50 %, 75 % and 60 %, all above the default 20 % warning share, so this fleet
    // alone gives exit code 0.
    daily(recordings, "alpha", "C", 100000, 50000);
    daily(recordings, "alpha", "D", 200000, 150000);
    daily(recordings, "beta", "C", 50000, 30000);
}

// Each entry is 'machine_letter'=free MB;warning:;critical:;0;capacity. With the defaults the
// limits are 20 % and 10 % of capacity, for example 20000 and 10000 for alpha C's 100000. The
// expected order is not the order in which the drives were recorded.
const QByteArray healthyPerformance = "'alpha_C'=50000MB;20000:;10000:;0;100000 'beta_C'=30000MB;10000:;5000:;0;50000 "
                                      "'alpha_D'=150000MB;40000:;20000:;0;200000";

// Builds the fleet named by a data row. "empty" records nothing, "awkward" and "alike" stand
// alone, and every other name starts from healthy()'s three drives and adds to them. "healthy"
// itself matches no branch and keeps just those three.
void record(Database &database, const QString &fleet)
{
    Recordings recordings(database);
    if (fleet == QLatin1String("empty"))
        return;
    if (fleet == QLatin1String("awkward")) {
        // The name holds an apostrophe, a double quote, ';', ',', a newline, '|' and '='. The
        // expected line shows the newline as a blank and '|' as '/'. The label also doubles the
        // apostrophe and turns '=' into '_'. 90 of 1000 MB is 9 %, below the 10 % critical share.
        daily(recordings, "it's a\"b;c,d\ne|f=g", "C", 1000, 90);
        return;
    }
    if (fleet == QLatin1String("alike")) {
        // These two names differ only by a tab or a newline and both clean to "pc 1", so the
        // expected labels carry #1 and #2 to keep them apart.
        daily(recordings, "pc\t1", "C", 100000, 50000);
        daily(recordings, "pc\n1", "C", 100000, 40000);
        return;
    }
    healthy(recordings);
    if (fleet == QLatin1String("percent")) {
        // 15 % free lies between the default 10 % and 20 %, so this is a warning.
        daily(recordings, "beta", "D", 100000, 15000);
    } else if (fleet == QLatin1String("critical")) {
        // Gamma's 15 % gives a warning and beta D's 5 % is critical, so the fleet has five drives
        // with two flagged.
        daily(recordings, "gamma", "C", 100000, 15000);
        daily(recordings, "beta", "D", 100000, 5000);
    } else if (fleet == QLatin1String("big disk")) {
        // 15 % of 1000000 is 150000 MB, above the 50000 MB of that row's Warnung, so this drive is
        // not flagged. Gamma C is below both 20 % and 50000 MB and warns. A warning needs both the
        // share and the amount crossed.
        daily(recordings, "beta", "D", 1000000, 150000);
        daily(recordings, "gamma", "C", 100000, 15000);
    } else if (fleet == QLatin1String("amount")) {
        daily(recordings, "beta", "D", 100000, 25000);
    } else if (fleet == QLatin1String("forecast")) {
        // Falling 2000 MB a day from 24000 MB, the drive is full in 24000 / 2000 = 12 days, which
        // is fullOn(12) in the expected text.
        daily(recordings, "beta", "D", 100000, 24000, -2000);
    } else if (fleet == QLatin1String("petabytes")) {
        // 3 000 000 000 exceeds a 32-bit int, hence the 64-bit literals. At 25 % free the drive
        // stays OK, and its limits of 600 000 000 and 300 000 000 MB must appear uncut.
        daily(recordings, "beta", "D", Q_INT64_C(3000000000), Q_INT64_C(750000000));
    } else if (fleet == QLatin1String("files")) {
        // Half its space free, but no file can be created any more; an earlier run's counts are not the latest.
        daily(recordings, "beta", "D", 100000, 50000);
        // The arguments after the time are the file total and free files, as the expected "0 von
        // 64" shows. Yesterday's 30 free files must not count, because today's 0 is the latest.
        recordings.addFileCounts(QStringLiteral("beta"), QStringLiteral("D"), today.addDays(-1), QTime(6, 0), 64, 30);
        recordings.addFileCounts(QStringLiteral("beta"), QStringLiteral("D"), today, QTime(6, 0), 64, 0);
        // Alpha C has 100 used of 1000, below the 900 and 950 used-file limits in its inode entry.
        recordings.addFileCounts(QStringLiteral("alpha"), QStringLiteral("C"), today, QTime(6, 0), 1000, 900);
    } else if (fleet == QLatin1String("stale")) {
        // Last recorded five days ago. By default that is stale (a warning), but --alter 5 makes
        // it OK.
        daily(recordings, "gamma", "C", 100000, 60000, 0, today.addDays(-5));
    }
}

// The forecast phrase for a full date `days` from today, with the date in dd.MM.yyyy form and the
// count in days.
QString fullOn(int days)
{
    return QStringLiteral("voraussichtlich voll am %1 (in %2 Tagen)").arg(today.addDays(days).toString(QStringLiteral("dd.MM.yyyy"))).arg(days);
}

} // namespace

// One row per engine for every case. The summary is compared whole unless it ends in '…'.
void TestReportCheck::fleets_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("fleet");
    QTest::addColumn<QByteArray>("schwellen");      // sections added to "plattwart.ini"
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary");           // the first line up to " | ", or its start before a '…'
    QTest::addColumn<QByteArray>("performance");    // the start of the performance data; empty: none at all

    // Matches the stale fleet's last day in record().
    const QString lastStale = today.addDays(-5).toString(QStringLiteral("dd.MM.yyyy"));
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        // Names each row "<engine>, <name>" and streams the engine as the first column, so every
        // row(...) call continues with fleet, ini, options, exit code, summary and performance in
        // column order.
        const auto row = [engine](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", TestDatabase::engineName(engine), name) << engine;
        };
        row("all OK") << "healthy" << QByteArray() << QStringList() << 0
                      << "PLATTWART OK - 3 Laufwerke auf 2 Rechnern in Ordnung" << healthyPerformance;
        // Four drives counted, with decimal commas and thousand dots in the German style. The
        // flagged drive leads the performance data.
        row("one warning by share") << "percent" << QByteArray() << QStringList() << 1
                                    << "PLATTWART WARNING - 1 von 4 Laufwerken auffällig: beta D Warnung (15,00 % frei (15.000 MB))"
                                    << QByteArray("'beta_D'=15000MB;20000:;10000:;0;100000 'alpha_C'=");
        // Beta D is listed first because it is critical, although gamma was recorded before it.
        row("critical named before warning") << "critical" << QByteArray() << QStringList() << 2
                                             << "PLATTWART CRITICAL - 2 von 5 Laufwerken auffällig: beta D kritisch (5,00 % frei (5.000 MB)); "
                                                "gamma C Warnung (15,00 % frei (15.000 MB))"
                                             << QByteArray("'beta_D'=5000MB;20000:;10000:;0;100000 'gamma_C'=15000MB;");
        // The performance warning limit for gamma C is 20000, the smaller of 20 % of 100000 and
        // 50000 MB.
        row("a big disk at 15 % is no alarm with an amount")
            << "big disk" << QByteArray("[Schwellen]\nWarnung=20 %; 50000 MB\n") << QStringList() << 1
            << "PLATTWART WARNING - 1 von 5 Laufwerken auffällig: gamma C Warnung (15,00 % frei (15.000 MB))"
            << QByteArray("'gamma_C'=15000MB;20000:;10000:;0;100000");
        // A 100 % share is always crossed, so the 28000 MB amount decides. Beta D's 25000 warns
        // and alpha C's 50000 does not, and both show 28000 as their limit.
        row("one warning by the amount alone") << "amount" << QByteArray() << QStringList{"-w", "100%,28000MB", "-c", "100%,10000MB"}
                                               << 1 << "PLATTWART WARNING - 1 von 4 Laufwerken auffällig: beta D Warnung (25,00 % frei (25.000 MB))"
                                               << QByteArray("'beta_D'=25000MB;28000:;10000:;0;100000 'alpha_C'=50000MB;28000:;10000:;0;100000");
        row("one warning by forecast") << "forecast" << QByteArray() << QStringList() << 1
                                       << "PLATTWART WARNING - 1 von 4 Laufwerken auffällig: beta D Warnung (24,00 % frei (24.000 MB), " + fullOn(12) + ")"
                                       << QByteArray("'beta_D'=24000MB;20000:;10000:;0;100000");
        // A forecast of 12 days meets --tage-kritisch 12, so the warning rises to critical.
        row("forecast critical by option") << "forecast" << QByteArray() << QStringList{"--tage-kritisch", "12"} << 2
                                           << "PLATTWART CRITICAL - 1 von 4 Laufwerken auffällig: beta D kritisch (24,00 % frei (24.000 MB), " + fullOn(12) + ")"
                                           << QByteArray("'beta_D'=");
        // 12 days is beyond --tage 11, so the forecast raises nothing.
        row("forecast beyond the option's days") << "forecast" << QByteArray() << QStringList{"--tage", "11"} << 0
                                                 << "PLATTWART OK - 4 Laufwerke auf 2 Rechnern in Ordnung" << QByteArray("'beta_D'=24000MB;");
        // The options win over [Schwellen beta]. 15 % is below the 15,5 % critical share, given
        // with a decimal comma, which shows as 15500 of 100000 in the performance data.
        row("options beat the machine's section")
            << "percent" << QByteArray("[Schwellen beta]\nWarnung=10 %\nKritisch=5 %\n") << QStringList{"-w", "16%", "-c", "15,5%"} << 2
            << "PLATTWART CRITICAL - 1 von 4 Laufwerken auffällig: beta D kritisch (15,00 % frei (15.000 MB))"
            << QByteArray("'beta_D'=15000MB;16000:;15500:;0;100000");
        // The section lowers beta's warning share to 10 %. The critical share stays at the default
        // 10 %, so both limits read 10000 and 15 % is OK.
        row("the machine's section") << "percent" << QByteArray("[Schwellen beta]\nWarnung=10 %\n") << QStringList() << 0
                                     << "PLATTWART OK - 4 Laufwerke auf 2 Rechnern in Ordnung"
                                     << QByteArray("'beta_D'=15000MB;10000:;10000:;0;100000 'alpha_C'=");
        // Used files are reported, not free: 64 used, with limits 57 and 60 for 64 in total, and
        // 900 and 950 for 1000.
        row("critical by its files with space free")
            << "files" << QByteArray() << QStringList() << 2
            << "PLATTWART CRITICAL - 1 von 4 Laufwerken auffällig: beta D kritisch (50,00 % frei (50.000 MB), "
               "0,00 % der Dateien frei (0 von 64))"
            << QByteArray("'beta_D'=50000MB;20000:;10000:;0;100000 'beta_D (inodes)'=64;57;60;0;64 "
                          "'alpha_C'=50000MB;20000:;10000:;0;100000 'alpha_C (inodes)'=100;900;950;0;1000");
        // A drive-level DateienKritisch of 0 % raises the critical used limit to all 64 files, so
        // 64 used is only a warning.
        row("the drive's file limits") << "files" << QByteArray("[Schwellen beta:D]\nDateienKritisch=0 %\n") << QStringList() << 1
                                       << "PLATTWART WARNING - 1 von 4 Laufwerken auffällig: beta D Warnung (50,00 % frei (50.000 MB), "
                                          "0,00 % der Dateien frei (0 von 64))"
                                       << QByteArray("'beta_D'=50000MB;20000:;10000:;0;100000 'beta_D (inodes)'=64;57;64;0;64");
        row("one stale machine") << "stale" << QByteArray() << QStringList() << 1
                                 << "PLATTWART WARNING - 1 von 4 Laufwerken auffällig: gamma C veraltet (60,00 % frei (60.000 MB), "
                                    "letzte Aufzeichnung am " + lastStale + ")"
                                 << QByteArray("'gamma_C'=60000MB;");
        row("stale only after more days") << "stale" << QByteArray() << QStringList{"--alter", "5"} << 0
                                          << "PLATTWART OK - 4 Laufwerke auf 3 Rechnern in Ordnung" << QByteArray("'alpha_C'=");
        // "ALPHA" matches alpha without regard to case. Only its two drives are counted, and the
        // critical drives of other machines do not affect the result.
        row("one machine") << "critical" << QByteArray() << QStringList{"--server", "ALPHA"} << 0
                           << "PLATTWART OK - 2 Laufwerke auf 1 Rechner in Ordnung"
                           << QByteArray("'alpha_C'=50000MB;20000:;10000:;0;100000 'alpha_D'=150000MB;40000:;20000:;0;200000");
        // An unknown machine is UNKNOWN (3) with no performance data at all.
        row("a machine without recordings") << "healthy" << QByteArray() << QStringList{"--server", "omega"} << 3
                                            << "PLATTWART UNKNOWN - Keine Aufzeichnung von „omega“." << QByteArray();
        row("an awkward name stays on the line") << "awkward" << QByteArray() << QStringList() << 2
                                                 << "PLATTWART CRITICAL - 1 von 1 Laufwerk auffällig: it's a\"b;c,d e/f=g C kritisch (9,00 % frei (90 MB))"
                                                 << QByteArray("'it''s a\"b;c,d e/f_g_C'=90MB;200:;100:;0;1000");
        row("names alike once cleaned get the machine's ID")
            << "alike" << QByteArray() << QStringList() << 0 << "PLATTWART OK - 2 Laufwerke auf 2 Rechnern in Ordnung"
            << QByteArray("'pc 1#2_C'=40000MB;20000:;10000:;0;100000 'pc 1#1_C'=50000MB;20000:;10000:;0;100000");
        // A 3 PB volume, as SQLite stores it (PostgreSQL's column holds 32 bits): its limits in full.
        if (engine == Database::Engine::SQLite) {
            row("limits beyond 32 bits") << "petabytes" << QByteArray() << QStringList() << 0
                                         << "PLATTWART OK - 4 Laufwerke auf 2 Rechnern in Ordnung"
                                         << QByteArray("'beta_D'=750000000MB;600000000:;300000000:;0;3000000000 'alpha_C'=");
        }
        // No recordings at all is UNKNOWN rather than OK.
        row("an empty database") << "empty" << QByteArray() << QStringList() << 3
                                 << "PLATTWART UNKNOWN - Die Datenbank enthält keine Aufzeichnung." << QByteArray();
        // Only the start up to '…' is fixed; the rest of the message is not compared.
        row("a broken configuration") << "healthy" << QByteArray("[Schwellen]\nWarnung=zwanzig\n") << QStringList() << 3
                                      << "PLATTWART UNKNOWN - Der Wert \"zwanzig\" von Warnung im Abschnitt [Schwellen] …"
                                      << QByteArray();
    }
}

void TestReportCheck::fleets()
{
    QFETCH(QString, fleet);
    QFETCH(QByteArray, schwellen);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    QFETCH(QByteArray, performance);
    // Declares the fixture and an open database on the row's engine, which record() fills.
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    record(database, fleet);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // The row's INI fragment is added to what writeIni writes for the fixture.
    report.writeIni(fixture, schwellen);

    // The command comes first, and the row's options follow it.
    const ReportResult result = report.run(QStringList{QStringLiteral("pruefen")} + options);
    QCOMPARE(result.exitCode, exitCode);
    // Exactly one line, ended by a newline, as a monitoring agent reads it.
    QVERIFY2(result.output.endsWith('\n') && result.output.count('\n') == 1, result.output.constData());
    // Drops the trailing newline before the line is split at " | ".
    const QString line = result.outputText().chopped(1);
    // A summary ending in U+2026 is compared as a prefix without the ellipsis.
    if (summary.endsWith(QChar(0x2026)))
        QVERIFY2(line.startsWith(summary.chopped(1)), qPrintable(line));
    else
        QCOMPARE(line.section(QStringLiteral(" | "), 0, 0), summary);
    // An empty expected performance means the line holds no '|' at all, not just an empty part
    // after it.
    if (performance.isEmpty()) {
        QVERIFY2(!line.contains(QLatin1Char('|')), qPrintable(line));
    } else {
        QVERIFY2(line.section(QStringLiteral(" | "), 1).startsWith(QString::fromUtf8(performance)), qPrintable(line));
    }
    // Only UNKNOWN results may write to standard error.
    if (exitCode != 3)
        QCOMPARE(result.errorOutput, QString());
}

// Each row names the token that the refusal must quote in „…“.
void TestReportCheck::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    QTest::newRow("unknown option") << QStringList{"pruefen", "--xml"} << "„--xml“";
    QTest::newRow("threshold without a share") << QStringList{"pruefen", "-w", "zwanzig"} << "„zwanzig“";
    QTest::newRow("share above 100 %") << QStringList{"pruefen", "-c", "120%"} << "„120%“";
    // A negative day count is refused and its value is named.
    QTest::newRow("days not a number") << QStringList{"pruefen", "--tage", "-3"} << "„-3“";
    // When a value is missing, the option itself is named.
    QTest::newRow("missing value") << QStringList{"pruefen", "--server"} << "„--server“";
}

// Arguments are run against an empty SQLite fixture, since these rows are meant to be refused for
// their arguments alone.
void TestReportCheck::refusedCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    const ReportResult result = report.run(arguments);
    // A refusal is UNKNOWN (3), reported both on standard error with the program prefix and as the
    // monitoring line on standard output.
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.errorOutput.startsWith(QStringLiteral("plattwart-report: ")) && result.errorOutput.contains(named),
             qPrintable(result.errorOutput));
    QVERIFY2(result.outputText().startsWith(QStringLiteral("PLATTWART UNKNOWN - ")) && result.outputText().contains(named),
             result.output.constData());
}

// Needs no fixture: the INI is written literally.
void TestReportCheck::unreadableDatabaseIsUnknown()
{
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // The value of Provider is a connection string to a file that does not exist, and the UNKNOWN
    // line must name that file.
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    const ReportResult missing = report.run({QStringLiteral("pruefen")});
    QCOMPARE(missing.exitCode, 3);
    QVERIFY2(missing.outputText().startsWith(QStringLiteral("PLATTWART UNKNOWN - ")) && missing.outputText().contains(QStringLiteral("fehlt.db")),
             missing.output.constData());
    QCOMPARE(missing.output.count('\n'), 1);

    // An INI with no [DB] section at all must still yield a single UNKNOWN result.
    report.writeIni("");
    const ReportResult noProvider = report.run({QStringLiteral("pruefen")});
    QCOMPARE(noProvider.exitCode, 3);
    QVERIFY2(noProvider.outputText().startsWith(QStringLiteral("PLATTWART UNKNOWN - ")), noProvider.output.constData());
}


// 50 000 drives in warning: one line within what Nagios reads, its state's words within NRPE's packet, the
// most urgent drives named and their data kept, the rest counted.
void TestReportCheck::troubledFleetStaysWithinTheLine()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    {
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        // 50 000 machines with one drive each at 15 % free, so every drive warns.
        Recordings(database).addMachines(QStringLiteral("pc"), 50000, QStringLiteral("C"), today, 100000, 15000);
    }
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const ReportResult result = report.run({QStringLiteral("pruefen")});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 1);
    // The whole output, newline included, must fit DriveCheck::lineBytes.
    QVERIFY2(result.output.size() <= DriveCheck::lineBytes, qPrintable(QString::number(result.output.size())));
    QCOMPARE(result.output.count('\n'), 1);
    QVERIFY(result.output.endsWith('\n'));
    // Exactly two parts means no '|' appears inside the text or the performance data.
    const QList<QByteArray> parts = result.output.trimmed().split('|');
    QCOMPARE(parts.size(), 2);
    // The text before '|' must fit DriveCheck::textBytes on its own.
    QVERIFY2(parts[0].size() <= DriveCheck::textBytes, parts[0].constData());
    const QString text = QString::fromUtf8(parts[0]);
    QVERIFY2(text.startsWith(QStringLiteral("PLATTWART WARNING - 50000 von 50000 Laufwerken auffällig: pc-00001 C Warnung "
                                            "(15,00 % frei (15.000 MB)); pc-00002 C Warnung")),
             qPrintable(text));
    // The text ends with "; … und N weitere " followed by the blank before '|', and N counts the
    // drives not named.
    const QRegularExpressionMatch rest = QRegularExpression(QStringLiteral("; … und (\\d+) weitere $")).match(text);
    QVERIFY2(rest.hasMatch(), qPrintable(text));
    // Each " Warnung" marks a named drive, so the named and the counted drives together must cover
    // all 50 000.
    QCOMPARE(text.count(QStringLiteral(" Warnung")) + rest.captured(1).toInt(), 50000);
    const QList<QByteArray> performance = parts[1].trimmed().split(' ');
    // Performance entries are still kept after truncation: the first is the most urgent drive, and
    // the last is whole rather than cut mid-entry.
    QVERIFY(performance.size() > 10);
    QCOMPARE(performance.first(), QByteArray("'pc-00001_C'=15000MB;20000:;10000:;0;100000"));
    QVERIFY(performance.last().endsWith(";0;100000"));
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestReportCheck)
#include "tst_reportcheck.moc"
