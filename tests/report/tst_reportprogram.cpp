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
    void dayAsText_data() { TestDatabase::addEngineRows(); }
    void dayAsText();
    void dayAsCsv_data() { TestDatabase::addEngineRows(); }
    void dayAsCsv();
};

namespace {

using Rows = QList<QStringList>;

// A name with every character that CSV has to quote.
const QString awkwardName = QStringLiteral("a\"b;c,d\ne");

// Two machines on 07.03.2008, one drive of which has no free space recorded, and a day before.
void recordDay(Database &database)
{
    Recordings recordings(database);
    const QDate day(2008, 3, 7);
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("C"), day, QTime(9, 5, 30), 2000000, 500000);
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("D"), day, QTime(9, 5, 30), 1000, std::nullopt);
    recordings.add(awkwardName, QStringLiteral("C"), day, QTime(10, 0), 500, 250);
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("C"), day.addDays(-1), QTime(9, 0), 2000000, 600000);
}

// The rows of CSV as Python's csv module reads them, strictly; a failure gives one row with the error.
Rows parsedCsv(const QByteArray &csv)
{
    const QString script = QStringLiteral(
        "import csv, io, json, sys\n"
        "text = io.TextIOWrapper(sys.stdin.buffer, encoding='utf-8', newline='')\n"
        "print(json.dumps(list(csv.reader(text, strict=True))))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    python.write(csv);
    python.closeWriteChannel();
    if (!python.waitForFinished() || python.exitCode() != 0)
        return {{QStringLiteral("python3 failed: ") + python.errorString() + QString::fromUtf8(python.readAllStandardError())}};
    Rows rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

} // namespace

void TestReportProgram::helpGoesToStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");

    QTest::newRow("program") << QStringList{"--help"} << "Aufruf: plattwart-report BEFEHL";
    QTest::newRow("program, short") << QStringList{"-h"} << "Aufruf: plattwart-report BEFEHL";
    QTest::newRow("tag") << QStringList{"tag", "--help"} << "Aufruf: plattwart-report tag [DATUM] [--csv]";
}

void TestReportProgram::helpGoesToStandardOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    REPORT_RUN(report);
    // No configuration is needed to read the help.
    const ReportResult result = report.run(arguments);
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.outputText().startsWith(usage), result.output.constData());
}

void TestReportProgram::refusedCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("named");

    QTest::newRow("no command") << QStringList() << 2 << "Befehl";
    QTest::newRow("unknown command") << QStringList{"woche"} << 2 << "„woche“";
    QTest::newRow("unknown option") << QStringList{"tag", "--xml"} << 2 << "„--xml“";
    QTest::newRow("bad date") << QStringList{"tag", "31.02.2008"} << 2 << "„31.02.2008“";
}

void TestReportProgram::refusedCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, named);
    REPORT_RUN(report);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    report.writeIni(fixture);

    const ReportResult result = report.run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.output, QByteArray());
    QVERIFY2(result.errorOutput.startsWith(QStringLiteral("plattwart-report: ")), qPrintable(result.errorOutput));
    QVERIFY2(result.errorOutput.contains(named), qPrintable(result.errorOutput));
    QCOMPARE(result.errorOutput.count(QLatin1Char('\n')), 1);
}

void TestReportProgram::unreadableDatabase()
{
    REPORT_RUN(report);
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    const ReportResult missingFile = report.run({QStringLiteral("tag")});
    QCOMPARE(missingFile.exitCode, 1);
    QCOMPARE(missingFile.output, QByteArray());
    QVERIFY2(missingFile.errorOutput.contains(QStringLiteral("fehlt.db")), qPrintable(missingFile.errorOutput));

    report.writeIni("[Anderes]\n");
    const ReportResult noProvider = report.run({QStringLiteral("tag")});
    QCOMPARE(noProvider.exitCode, 1);
    QVERIFY2(noProvider.errorOutput.startsWith(QStringLiteral("Kein Provider\n")), qPrintable(noProvider.errorOutput));
}

void TestReportProgram::dayAsText()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordDay(database);
    REPORT_RUN(report);
    report.writeIni(fixture);

    // A line break in a name shows as a blank, so that each drive stays on one line.
    const QString expected = QStringLiteral(
        "Server     Datum       Zeit   Laufwerk    Kapazitaet        Frei  Prozent\n"
        "a\"b;c,d e  07.03.2008  10:00  C               500 MB      250 MB  50,00 %\n"
        "pc-buero   07.03.2008  09:05  C         2.000.000 MB  500.000 MB  25,00 %\n"
        "pc-buero   07.03.2008  09:05  D             1.000 MB               0,00 %\n");
    for (const QString &day : {QStringLiteral("07.03.2008"), QStringLiteral("2008-03-07")}) {
        const ReportResult result = report.run({QStringLiteral("tag"), day});
        QCOMPARE(result.errorOutput, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.outputText(), expected);
    }
    // A day without recordings is the title line alone.
    const ReportResult empty = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-08")});
    QCOMPARE(empty.exitCode, 0);
    QCOMPARE(empty.outputText(), QStringLiteral("Server  Datum  Zeit  Laufwerk  Kapazitaet  Frei  Prozent\n"));
}

void TestReportProgram::dayAsCsv()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordDay(database);
    REPORT_RUN(report);
    report.writeIni(fixture);

    const ReportResult result = report.run({QStringLiteral("tag"), QStringLiteral("2008-03-07"), QStringLiteral("--csv")});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.output.endsWith("\r\n"), "records end in CRLF");
    const Rows expected = {
        {"Server", "Datum", "Zeit", "Laufwerk", "Kapazitaet", "Frei", "Prozent"},
        {awkwardName, "2008-03-07", "10:00:00", "C", "500", "250", "50.00"},
        {"pc-buero", "2008-03-07", "09:05:30", "C", "2000000", "500000", "25.00"},
        {"pc-buero", "2008-03-07", "09:05:30", "D", "1000", "", "0.00"},
    };
    QCOMPARE(parsedCsv(result.output), expected);
}

QTEST_GUILESS_MAIN(TestReportProgram)
#include "tst_reportprogram.moc"
