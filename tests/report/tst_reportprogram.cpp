/*
 * Runs the plattwart-report program as a user or script would and checks its exit code, standard
 * output and standard error through ReportRun, whose run returns all three as a ReportResult. A
 * test first fills a TestDatabase fixture with recordDay or overviewfleet::add, then points the
 * program at it with writeIni before running a command; only the help needs no configuration. Text
 * output is compared character for character, while CSV output is first parsed by Python's csv
 * module in strict mode, so quoting and record endings are judged by an independent reader. The
 * slots whose data functions call TestDatabase::addEngineRows run once per engine row.
 */
#include "connectionstring.h"
#include "overviewfleet.h"
#include "pgbouncer.h"
#include "recordings.h"
#include "reportrun.h"
#include "testdatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

// plattwart-report as a user, cron or a script runs it: help, refused command lines, and each command's text
// and CSV against SQLite and PostgreSQL.
class TestReportProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpGoesToStandardOutput_data();
    void helpGoesToStandardOutput();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void unreadableDatabase();
    // Each slot of this form gives its test the engine rows of TestDatabase::addEngineRows, so the
    // same expectations must hold on every engine that the rows name.
    void dayAsText_data() { TestDatabase::addEngineRows(); }
    void dayAsText();
    void keepsTheMissingForecasts_data() { TestDatabase::addEngineRows(); }
    void keepsTheMissingForecasts();
    void dayAsCsv_data() { TestDatabase::addEngineRows(); }
    void dayAsCsv();
    // Has no data slot, so this test runs only against SQLite, the fixture it opens itself.
    void dayBeyond32Bits();
    void overviewAsText_data() { TestDatabase::addEngineRows(); }
    void overviewAsText();
    void overviewAsCsv_data() { TestDatabase::addEngineRows(); }
    void overviewAsCsv();
    void overviewNamesTheFiles_data() { TestDatabase::addEngineRows(); }
    void overviewNamesTheFiles();
    void earlierSchemaSaysHowToUpgrade_data() { TestDatabase::addEngineRows(); }
    void earlierSchemaSaysHowToUpgrade();
    // The rows come from PgBouncer::addModeRows and are read as "mode", one run per pool mode.
    void everyCommandThroughPooler_data() { PgBouncer::addModeRows(); }
    void everyCommandThroughPooler();
};

namespace {

using Rows = QList<QStringList>;

// A name with every character that CSV has to quote.
const QString awkwardName = QStringLiteral("a\"b;c,d\ne");

// Two machines on 07.03.2008, one drive of which has no free space recorded, and a day before; pc-buero's C
// with its file counts, the day before's counts not of the day.
void recordDay(Database &database)
{
    // Three drives carry recordings on the 7th (pc-buero C, pc-buero D and awkwardName C), which
    // is why prognosen counts 3 forecasts on its first run.
    Recordings recordings(database);
    const QDate day(2008, 3, 7);
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("C"), day, QTime(9, 5, 30), 2000000, 500000);
    // With no free space recorded, the text report leaves Frei blank and shows 0,00 %, and the CSV
    // report leaves the field empty.
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("D"), day, QTime(9, 5, 30), 1000, std::nullopt);
    recordings.add(awkwardName, QStringLiteral("C"), day, QTime(10, 0), 500, 250);
    // The day before gives pc-buero C a different free value (600000), so a report that mixed days
    // would show it in place of 500000.
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("C"), day.addDays(-1), QTime(9, 0), 2000000, 600000);
    recordings.addFileCounts(QStringLiteral("pc-buero"), QStringLiteral("C"), day, QTime(9, 5, 30), 1000000, 250000);
    // One free file on the day before, against 250000 on the day; a wrongly joined day would show
    // up in the file columns.
    recordings.addFileCounts(QStringLiteral("pc-buero"), QStringLiteral("C"), day.addDays(-1), QTime(9, 0), 1000000, 1);
}

// The rows of CSV as Python's csv module reads them, strictly; a failure gives one row with the error.
Rows parsedCsv(const QByteArray &csv)
{
    // newline='' leaves the CRLF record endings and the line break inside the quoted name for the
    // csv module to handle itself, and strict=True makes bad quoting raise, ending Python with a
    // nonzero exit code.
    const QString script = QStringLiteral(
        "import csv, io, json, sys\n"
        "text = io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline='')\n"
        "print(json.dumps(list(csv.reader(text, strict=True))))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    python.write(csv);
    python.closeWriteChannel();
    // A Python that fails to start, times out or exits with an error yields one row holding the
    // message, so the QCOMPARE that follows fails and shows why.
    if (!python.waitForFinished() || python.exitCode() != 0)
        return {{QStringLiteral("python3 failed: ") + python.errorString() + QString::fromUtf8(python.readAllStandardError())}};
    Rows rows;
    // Output that is not a JSON array parses to an empty array, which gives no rows at all.
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

} // namespace

// Rows written without the recorder keep no forecast: prognosen keeps one per drive, once.
void TestReportProgram::keepsTheMissingForecasts()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordDay(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const ReportResult first = report.run({QStringLiteral("prognosen")});
    QCOMPARE(first.errorOutput, QString());
    QCOMPARE(first.exitCode, 0);
    // Three drives on the 7th: pc-buero C and D and awkwardName C; the day before adds no drive of
    // its own.
    QCOMPARE(first.outputText(), QStringLiteral("3 Prognosen berechnet und gespeichert.\n"));
    // The second run finds a forecast already kept for each of the three drives and adds none.
    QCOMPARE(report.run({QStringLiteral("prognosen")}).outputText(), QStringLiteral("0 Prognosen berechnet und gespeichert.\n"));
}

void TestReportProgram::helpGoesToStandardOutput_data()
{
    // usage is a prefix of the expected output; a longer usage line may follow it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    // The long and short forms must both give the program's usage.
    QTest::newRow("program") << QStringList{"--help"} << "Aufruf: plattwart-report BEFEHL";
    QTest::newRow("program, short") << QStringList{"-h"} << "Aufruf: plattwart-report BEFEHL";
    // Each command answers --help or -h with its own usage line, not with the program's.
    QTest::newRow("tag") << QStringList{"tag", "--help"} << "Aufruf: plattwart-report tag [DATUM] [--csv]";
    QTest::newRow("uebersicht") << QStringList{"uebersicht", "-h"} << "Aufruf: plattwart-report uebersicht [--stichtag";
    QTest::newRow("pruefen") << QStringList{"pruefen", "--help"} << "Aufruf: plattwart-report pruefen [-w SCHWELLE]";
    QTest::newRow("metriken") << QStringList{"metriken", "--help"} << "Aufruf: plattwart-report metriken [--ausgabe";
    QTest::newRow("bericht") << QStringList{"bericht", "--help"} << "Aufruf: plattwart-report bericht --an ADRESSE";
    QTest::newRow("prognosen") << QStringList{"prognosen", "--help"} << "Aufruf: plattwart-report prognosen";
}

void TestReportProgram::helpGoesToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // No configuration is needed to read the help.
    const ReportResult result = report.run(arguments);
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // On failure the message shows the whole standard output.
    QVERIFY2(result.outputText().startsWith(usage), result.output.constData());
}

void TestReportProgram::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Every row expects exit code 2; named is a fragment that the single error line must contain,
    // mostly the refused word in German quotation marks.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    QTest::newRow("no command") << QStringList() << 2 << "Befehl";
    QTest::newRow("unknown command") << QStringList{"woche"} << 2 << "„woche“";
    QTest::newRow("unknown option") << QStringList{"tag", "--xml"} << 2 << "„--xml“";
    // The 31st of February is no valid date, so the date is refused, not corrected.
    QTest::newRow("bad date") << QStringList{"tag", "31.02.2008"} << 2 << "„31.02.2008“";
    // The ISO form needs two-digit month and day, so 2008-3-7 is refused.
    QTest::newRow("bad reference day") << QStringList{"uebersicht", "--stichtag=2008-3-7"} << 2 << "„2008-3-7“";
    QTest::newRow("reference day missing") << QStringList{"uebersicht", "--stichtag"} << 2 << "„--stichtag“";
    // metriken accepts no positional argument.
    QTest::newRow("an argument too many") << QStringList{"metriken", "datei.prom"} << 2 << "„datei.prom“";
    QTest::newRow("option of another command") << QStringList{"metriken", "--csv"} << 2 << "„--csv“";
    // bericht without --an names the missing option.
    QTest::newRow("mail without a recipient") << QStringList{"bericht"} << 2 << "--an";
    // A recipient that would add a header line or a further recipient.
    QTest::newRow("recipient with a line break")
        << QStringList{"bericht", "--an", "admin@example.org\nBcc: spy@example.org"} << 2 << "keine Mail-Adresse";
    // A comma list is refused as a whole, so one --an never reaches two recipients.
    QTest::newRow("two recipients in one") << QStringList{"bericht", "--an", "a@example.org, b@example.org"} << 2
                                           << "„a@example.org, b@example.org“";
    // A CR LF in the sender is refused as a CR LF in the recipient is.
    QTest::newRow("sender with a line break")
        << QStringList{"bericht", "--an", "a@example.org", "--von", "Chef\r\n <x@example.org>"} << 2 << "keine Mail-Adresse";
    // --alle and --nur-probleme exclude each other, and the message names --alle.
    QTest::newRow("all and only problems") << QStringList{"bericht", "--an", "a@example.org", "--alle", "--nur-probleme"}
                                           << 2 << "„--alle“";
}

void TestReportProgram::refusedCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // A usable database is configured, so each refusal comes from the command line alone.
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    report.writeIni(fixture);

    const ReportResult result = report.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // A refused command line writes nothing to standard output.
    QCOMPARE(result.output, QByteArray());
    QVERIFY2(result.errorOutput.startsWith(QStringLiteral("plattwart-report: ")), qPrintable(result.errorOutput));
    QVERIFY2(result.errorOutput.contains(named), qPrintable(result.errorOutput));
    // The message is exactly one line, prefixed with the program's name.
    QCOMPARE(result.errorOutput.count(QLatin1Char('\n')), 1);
}

void TestReportProgram::unreadableDatabase()
{
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // The INI value of Provider is itself a connection string beginning with its own Provider key;
    // fehlt.db is never created, so opening it fails with exit code 1 and the file's name on
    // standard error.
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    const ReportResult missingFile = report.run({QStringLiteral("tag")});
    QCOMPARE(missingFile.exitCode, 1);
    QCOMPARE(missingFile.output, QByteArray());
    QVERIFY2(missingFile.errorOutput.contains(QStringLiteral("fehlt.db")), qPrintable(missingFile.errorOutput));

    // With no [DB] section there is no Provider at all, and the error output starts with "Kein
    // Provider".
    report.writeIni("[Anderes]\n");
    const ReportResult noProvider = report.run({QStringLiteral("tag")});
    QCOMPARE(noProvider.exitCode, 1);
    QVERIFY2(noProvider.errorOutput.startsWith(QStringLiteral("Kein Provider\n")), qPrintable(noProvider.errorOutput));
}

void TestReportProgram::dayAsText()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordDay(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    // A line break in a name shows as a blank, so that each drive stays on one line.
    const QString expected = QStringLiteral(
        "Server     Datum       Zeit   Laufwerk    Kapazitaet        Frei  Prozent    Dateien  Dateien frei  Prozent Dateien\n"
        "a\"b;c,d e  07.03.2008  10:00  C               500 MB      250 MB  50,00 %\n"
        "pc-buero   07.03.2008  09:05  C         2.000.000 MB  500.000 MB  25,00 %  1.000.000       250.000          25,00 %\n"
        "pc-buero   07.03.2008  09:05  D             1.000 MB               0,00 %\n");
    // The German and the ISO form of the date must give the same report.
    for (const QString &day : {QStringLiteral("07.03.2008"), QStringLiteral("2008-03-07")}) {
        const ReportResult result = report.run({QStringLiteral("tag"), day});
        QCOMPARE(result.errorOutput, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.outputText(), expected);
    }
    // A day without recordings is the title line alone.
    const ReportResult empty = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-08")});
    QCOMPARE(empty.exitCode, 0);
    QCOMPARE(empty.outputText(),
             QStringLiteral("Server  Datum  Zeit  Laufwerk  Kapazitaet  Frei  Prozent  Dateien  Dateien frei  Prozent Dateien\n"));
}

void TestReportProgram::dayAsCsv()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordDay(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    const ReportResult result = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-07"), QStringLiteral("--csv")});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // Every record, the last one included, ends in CRLF.
    QVERIFY2(result.output.endsWith("\r\n"), "records end in CRLF");
    // Unlike the text report, the CSV has ISO dates, times with seconds, no thousands separators
    // and "." as the decimal mark.
    const Rows expected = {
        // The file counts come after the earlier columns, empty where none are recorded.
        {"Server", "Datum", "Zeit", "Laufwerk", "Kapazitaet", "Frei", "Prozent", "Dateien", "DateienFrei", "ProzentDateien"},
        {awkwardName, "2008-03-07", "10:00:00", "C", "500", "250", "50.00", "", "", ""},
        {"pc-buero", "2008-03-07", "09:05:30", "C", "2000000", "500000", "25.00", "1000000", "250000", "25.00"},
        {"pc-buero", "2008-03-07", "09:05:30", "D", "1000", "", "0.00", "", "", ""},
    };
    // The awkward name must come back unchanged, so the CSV quoting has kept its quote, semicolon,
    // comma and line break.
    QCOMPARE(parsedCsv(result.output), expected);
}

void TestReportProgram::dayBeyond32Bits()
{
    // A 3 PB volume, as SQLite stores it.
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database database;
    database.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    // 3000000000 and 2400000000 exceed the largest 32-bit signed value, 2147483647, so they must
    // pass through storage and report as 64-bit numbers.
    QVERIFY_THROWS_NO_EXCEPTION(Recordings(database).add(QStringLiteral("archiv"), QStringLiteral("P"), QDate(2008, 3, 7),
                                                 QTime(9, 0), Q_INT64_C(3000000000), Q_INT64_C(2400000000)));
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    const ReportResult csv = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-07"), QStringLiteral("--csv")});
    QCOMPARE(csv.errorOutput, QString());
    // value(1) is the first data row after the title; if that row is missing, value gives an empty
    // list, so the comparison fails without going out of range.
    QCOMPARE(parsedCsv(csv.output).value(1),
             QStringList({"archiv", "2008-03-07", "09:00:00", "P", "3000000000", "2400000000", "80.00", "", "", ""}));
    const ReportResult text = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-07")});
    QVERIFY2(text.outputText().contains(QStringLiteral("3.000.000.000 MB  2.400.000.000 MB  80,00 %")),
             qPrintable(text.outputText()));
}

// On a database of the schema before the drive table, uebersicht, pruefen and metriken give what they give
// on a current one, and one line on standard error names the script that makes them faster.
void TestReportProgram::earlierSchemaSaysHowToUpgrade()
{
    QFETCH(Database::Engine, engine);
    TestDatabase earlier(engine, TestDatabase::Schema::Earlier);
    PLATTWART_REQUIRE_TEST_DATABASE(earlier);
    TestDatabase current(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(current);
    // Both schemas get the same fleet, dated today, so the outputs of the two runs can be compared
    // line for line.
    for (const TestDatabase *fixture : {&earlier, &current}) {
        Database database;
        database.setConnectionString(fixture->connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(database, QDate::currentDate()));
    }
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // The script that the hint must name differs by engine.
    const QString script = engine == Database::Engine::SQLite ? QStringLiteral("schema/sqlite.sql")
                                                              : QStringLiteral("schema/postgresql.sql");
    for (const QString &command : {QStringLiteral("uebersicht"), QStringLiteral("pruefen"), QStringLiteral("metriken")}) {
        // The same ReportRun is pointed at the current and then the earlier database before each
        // command, so the two results differ only in the schema.
        report.writeIni(current);
        const ReportResult fast = report.run({command});
        // On the current schema, no hint is written.
        QCOMPARE(fast.errorOutput, QString());
        report.writeIni(earlier);
        const ReportResult slow = report.run({command});
        QCOMPARE(slow.exitCode, fast.exitCode);
        QCOMPARE(slow.outputText(), fast.outputText());
        // On the earlier schema, the hint is exactly one line and names the engine's schema
        // script.
        QCOMPARE(slow.errorOutput.count(QLatin1Char('\n')), 1);
        QVERIFY2(slow.errorOutput.contains(script), qPrintable(slow.errorOutput));
    }
}

void TestReportProgram::overviewAsText()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    overviewfleet::add(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    // With the reference day fixed at 30.06.2024, the expected days and dates do not depend on
    // when the test runs.
    const QStringList arguments = {QStringLiteral("uebersicht"), QStringLiteral("--stichtag"), QStringLiteral("30.06.2024")};
    const ReportResult all = report.run(arguments);
    QCOMPARE(all.errorOutput, QString());
    QCOMPARE(all.exitCode, 0);
    // The days come from free space over the daily decline: beta D 3000 / 1000 = 3 days to
    // 03.07.2024, alpha C 60000 / 5000 = 12 days to 12.07.2024, delta E 141000 / 1000 = 141 days
    // to 18.11.2024; the rows show kritisch first, then Warnung, veraltet and OK.
    const QString expected = QStringLiteral(
        "Server   Laufwerk  Datum        Kapazität        Frei  Prozent            Trend  voll am              Tage  Status    frühestens  spätestens\n"
        "beta     D         30.06.2024   10.000 MB    3.000 MB  30,00 %  -1.000,0 MB/Tag  03.07.2024              3  kritisch  03.07.2024  03.07.2024\n"
        "beta     C         30.06.2024  200.000 MB   10.000 MB   5,00 %       0,0 MB/Tag  kein Rückgang              kritisch\n"
        "alpha    C         30.06.2024  200.000 MB   60.000 MB  30,00 %  -5.000,0 MB/Tag  12.07.2024             12  Warnung   12.07.2024  12.07.2024\n"
        "gamma    C         20.06.2024   80.000 MB   40.000 MB  50,00 %       0,0 MB/Tag  kein Rückgang              veraltet\n"
        "delta    E         30.06.2024  200.000 MB  141.000 MB  70,50 %  -1.000,0 MB/Tag  18.11.2024            141  OK        18.11.2024  18.11.2024\n"
        "alpha    D         30.06.2024   50.000 MB   23.000 MB  46,00 %    +100,0 MB/Tag  kein Rückgang              OK\n"
        "epsilon  C         30.06.2024  100.000 MB   50.000 MB  50,00 %                   zu wenige Messungen        OK\n");
    QCOMPARE(all.outputText(), expected);

    const ReportResult problems = report.run(arguments + QStringList{QStringLiteral("--nur-probleme")});
    QCOMPARE(problems.exitCode, 0);
    // The output holds the title, the four rows that are not OK, and the empty string that split
    // leaves after the final line break.
    QCOMPARE(problems.outputText().split(QLatin1Char('\n')).size(), 1 + 4 + 1);
    QVERIFY2(!problems.outputText().contains(QStringLiteral("  OK\n")), problems.output.constData());
}

// A drive whose file system has no free files is critical with half its space free, and the status says why;
// one with files enough and one without counts are judged on their space.
void TestReportProgram::overviewNamesTheFiles()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    const QDate today = QDate::currentDate();
    Recordings recordings(database);
    for (const char *machine : {"spool", "frei", "ohne"})
        recordings.add(QLatin1String(machine), QStringLiteral("C"), today, QTime(6, 0), 1000, 500);
    // spool has none of its 64 files free, frei has 60 of 64 free, and ohne gets no file counts.
    recordings.addFileCounts(QStringLiteral("spool"), QStringLiteral("C"), today, QTime(6, 0), 64, 0);
    recordings.addFileCounts(QStringLiteral("frei"), QStringLiteral("C"), today, QTime(6, 0), 64, 60);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    const ReportResult result = report.run({QStringLiteral("uebersicht")});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // SkipEmptyParts drops the piece after the final line break, so the 4 lines are the title and
    // the three drives.
    const QStringList lines = result.outputText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // spool ranks above the two OK drives, and its status names the file counts as its reason.
    QVERIFY2(lines[1].startsWith(QLatin1String("spool")) && lines[1].contains(QLatin1String("  kritisch (Dateien)")),
             qPrintable(lines[1]));
    // For frei and ohne, the status is OK and no reason about files is given.
    for (const QString &line : lines.mid(2))
        QVERIFY2(line.contains(QLatin1String("  OK")) && !line.contains(QLatin1String("Dateien")), qPrintable(line));
}

void TestReportProgram::overviewAsCsv()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    overviewfleet::add(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    // The = form of --stichtag with an ISO date must give the same day as "--stichtag 30.06.2024".
    const ReportResult result = report.run({QStringLiteral("uebersicht"), QStringLiteral("--csv"), QStringLiteral("--nur-probleme"),
                                            QStringLiteral("--stichtag=2024-06-30")});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // These are the same four rows as in the text overview; Prognose reads "voll" where a full
    // date was found and "kein Rückgang" where the trend does not fall.
    const Rows expected = {
        // The range's days and the outcome's word come after the earlier columns.
        // Then the file counts and the reason where they bring the status.
        {"Server", "Laufwerk", "Datum", "Kapazitaet", "Frei", "Prozent", "TrendMBProTag", "VollAm", "Tage", "Status",
         "VollFruehestens", "VollSpaetestens", "Prognose", "Dateien", "DateienFrei", "ProzentDateien", "Grund"},
        {"beta", "D", "2024-06-30", "10000", "3000", "30.00", "-1000.0", "2024-07-03", "3", "kritisch", "2024-07-03",
         "2024-07-03", "voll", "", "", "", ""},
        {"beta", "C", "2024-06-30", "200000", "10000", "5.00", "0.0", "", "", "kritisch", "", "", "kein Rückgang", "", "",
         "", ""},
        {"alpha", "C", "2024-06-30", "200000", "60000", "30.00", "-5000.0", "2024-07-12", "12", "Warnung", "2024-07-12",
         "2024-07-12", "voll", "", "", "", ""},
        {"gamma", "C", "2024-06-20", "80000", "40000", "50.00", "0.0", "", "", "veraltet", "", "", "kein Rückgang", "", "",
         "", ""},
    };
    QCOMPARE(parsedCsv(result.output), expected);
}

// Behind PgBouncer each command prints what it prints when connected to the server itself, with a pool of one
// server connection, so that every statement meets whatever an earlier one may have left on it.
void TestReportProgram::everyCommandThroughPooler()
{
    QFETCH(PgBouncer::PoolMode, mode);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    // One database gets both fixtures, so tag finds the 2008 day and uebersicht finds the 2024
    // fleet.
    QVERIFY_THROWS_NO_EXCEPTION({
        Database database;
        database.setConnectionString(fixture.connectionString());
        database.open();
        recordDay(database);
        overviewfleet::add(database);
    });
    // The pool holds a single server connection.
    PgBouncer pooler(mode, 1);
    PLATTWART_REQUIRE_TEST_DATABASE(pooler);
    ReportRun direct;
    QVERIFY2(direct.isReady(), qPrintable(direct.problem()));
    direct.writeIni(fixture);
    ReportRun pooled;
    QVERIFY2(pooled.isReady(), qPrintable(pooled.problem()));
    // route turns the fixture's connection string into one that goes through the pooler, and it is
    // written as the INI's Provider value.
    pooled.writeIni("[DB]\nProvider=" + pooler.route(fixture.connectionString()).toUtf8() + '\n');

    const QList<QStringList> commands = {
        {QStringLiteral("tag"), QStringLiteral("2008-03-07"), QStringLiteral("--csv")},
        {QStringLiteral("uebersicht"), QStringLiteral("--stichtag"), QStringLiteral("30.06.2024")},
        {QStringLiteral("pruefen")},
        {QStringLiteral("metriken")},
    };
    for (const QStringList &command : commands) {
        // The direct run is the reference; the pooled run must match its standard error, exit code
        // and output byte for byte.
        const ReportResult expected = direct.run(command);
        const ReportResult result = pooled.run(command);
        QCOMPARE(result.errorOutput, expected.errorOutput);
        QCOMPARE(result.exitCode, expected.exitCode);
        // The output must not be empty, so two equally empty runs cannot pass as a match.
        QVERIFY2(!result.output.isEmpty(), qPrintable(command.join(QLatin1Char(' '))));
        QCOMPARE(result.output, expected.output);
    }
}

QTEST_GUILESS_MAIN(TestReportProgram)
#include "tst_reportprogram.moc"
