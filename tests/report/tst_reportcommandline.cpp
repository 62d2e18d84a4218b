/*
 * Tests ReportCommandLine directly, without running the program. The slots cover the static date()
 * parser, the refusals the constructor throws as UsageError, the command, switches, arguments and
 * threshold overrides read back, values that are checked only when thresholdOverrides() is called,
 * and the help texts. TestDatabase::thrownMessage runs a lambda and returns the message it threw,
 * which is empty when nothing was thrown.
 */
#include "reportcommandline.h"
#include "testdatabase.h"
#include "usageerror.h"

#include <QtTest>

// The command line of plattwart-report: dates in both forms, options and their values, and what it refuses.
class TestReportCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dates_data();
    void dates();
    void refused_data();
    void refused();
    void optionValues();
    void limitsMatchWhole_data();
    void limitsMatchWhole();
    void helpOfEachCommand();
};

void TestReportCommandLine::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");

    // Only DD.MM.YYYY and YYYY-MM-DD are accepted, with two-digit day and month, a four-digit year
    // and a real calendar date.
    QTest::newRow("German") << "07.03.2008" << QDate(2008, 3, 7);
    QTest::newRow("ISO") << "2008-03-07" << QDate(2008, 3, 7);
    QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "29.02.2023" << QDate();
    QTest::newRow("day 32") << "32.01.2024" << QDate();
    QTest::newRow("month 13") << "2024-13-01" << QDate();
    // Single-digit days, two-digit years and the slash form are refused.
    QTest::newRow("one-digit day") << "7.03.2008" << QDate();
    QTest::newRow("two-digit year") << "07.03.08" << QDate();
    QTest::newRow("American") << "03/07/2008" << QDate();
    // The whole text must match: trailing characters, even a newline, make it invalid.
    QTest::newRow("trailing text") << "2008-03-07x" << QDate();
    QTest::newRow("ISO, trailing newline") << "2008-03-07\n" << QDate();
    QTest::newRow("German, trailing newline") << "07.03.2008\n" << QDate();
    // Digits of another script are refused, so only ASCII digits count.
    QTest::newRow("other digits") << QString::fromUtf8("٠٧.٠٣.٢٠٠٨") << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestReportCommandLine::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QDate parsed;
    // `parsed` is captured by reference and keeps its invalid default if date() throws.
    const QString message = TestDatabase::thrownMessage([&] { parsed = ReportCommandLine::date(text); });
    if (day.isValid()) {
        QCOMPARE(message, QString());
        QCOMPARE(parsed, day);
    } else {
        // The refusal names both accepted forms and quotes the text. For the empty row,
        // contains("") always holds.
        QVERIFY2(message.contains(QStringLiteral("TT.MM.JJJJ oder JJJJ-MM-TT")), qPrintable(message));
        QVERIFY2(message.contains(text), qPrintable(message));
    }
}

void TestReportCommandLine::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");

    // With no arguments the message names the missing command.
    QTest::newRow("no command") << QStringList() << "Befehl";
    QTest::newRow("unknown command") << QStringList{"woche"} << "„woche“";
    // Options are taken only after the command.
    QTest::newRow("option before the command") << QStringList{"--csv", "tag"} << "„--csv“";
    QTest::newRow("unknown option") << QStringList{"tag", "--xml"} << "„--xml“";
    // --csv is a switch, so "=ja" is refused, and the message names the switch rather than the
    // whole argument.
    QTest::newRow("switch with a value") << QStringList{"tag", "--csv=ja"} << "„--csv“";
    // tag takes one date, and the surplus one is named.
    QTest::newRow("second date") << QStringList{"tag", "01.01.2020", "02.01.2020"} << "„02.01.2020“";
}

void TestReportCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    QString message;
    // If the constructor does not throw, the message stays empty and the contains() check fails.
    try {
        ReportCommandLine commandLine(arguments);
    } catch (const UsageError &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(named), qPrintable(message));
}

void TestReportCommandLine::optionValues()
{
    // An option may come before the positional date, and arguments() holds only the date.
    const ReportCommandLine csv({QStringLiteral("tag"), QStringLiteral("--csv"), QStringLiteral("2008-03-07")});
    QCOMPARE(csv.command(), ReportCommandLine::Command::Tag);
    QVERIFY(csv.isSet(QStringLiteral("--csv")));
    QCOMPARE(csv.arguments(), QStringList{QStringLiteral("2008-03-07")});
    QVERIFY(!csv.helpRequested());

    const ReportCommandLine plain({QStringLiteral("tag")});
    QVERIFY(!plain.isSet(QStringLiteral("--csv")));
    QVERIFY(plain.arguments().isEmpty());

    // pruefen's --tage judges the likely day unless --fruehestens asks for the range's early one.
    const ReportCommandLine likely({QStringLiteral("pruefen"), QStringLiteral("--tage"), QStringLiteral("20")});
    // Options that are not given stay empty optionals, so "not given" is told apart from false.
    QCOMPARE(likely.thresholdOverrides().forecastDays, std::optional<int>(20));
    QCOMPARE(likely.thresholdOverrides().byEarlyDay, std::optional<bool>());
    const ReportCommandLine early({QStringLiteral("pruefen"), QStringLiteral("--fruehestens")});
    QCOMPARE(early.thresholdOverrides().byEarlyDay, std::optional<bool>(true));
}

void TestReportCommandLine::limitsMatchWhole_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("-w") << "-w" << "20%" << true;
    QTest::newRow("-w, trailing newline") << "-w" << "20%\n" << false;
    QTest::newRow("-c with an amount, trailing newline") << "-c" << "10%,20000MB\n" << false;
    QTest::newRow("--tage") << "--tage" << "5" << true;
    QTest::newRow("--tage, trailing newline") << "--tage" << "5\n" << false;
    QTest::newRow("--alter, trailing newline") << "--alter" << "2\n" << false;
}

void TestReportCommandLine::limitsMatchWhole()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    // The constructor accepts any text. The value is checked only when thresholdOverrides() parses
    // it.
    const ReportCommandLine commandLine({QStringLiteral("pruefen"), option, text});
    const QString message = TestDatabase::thrownMessage([&commandLine] { commandLine.thresholdOverrides(); });
    if (accepted) {
        QCOMPARE(message, QString());
    } else {
        // A refused value is reported by the name of its option.
        QVERIFY2(message.contains(QStringLiteral("„%1“").arg(option)), qPrintable(message));
    }
}

void TestReportCommandLine::helpOfEachCommand()
{
    // --help without a command still sets helpRequested, and command() then selects the program's
    // own help.
    const ReportCommandLine program({QStringLiteral("--help")});
    QVERIFY(program.helpRequested());
    const QString programHelp = ReportCommandLine::helpText(program.command());
    // The list holds only "tag". Each command must appear in the program help, and its own -h text
    // must start with its usage line.
    for (const char *command : {"tag"}) {
        QVERIFY2(programHelp.contains(QLatin1String(command)), command);
        const ReportCommandLine commandLine({QLatin1String(command), QStringLiteral("-h")});
        QVERIFY(commandLine.helpRequested());
        const QString help = ReportCommandLine::helpText(commandLine.command());
        QVERIFY2(help.startsWith(QStringLiteral("Aufruf: plattwart-report ") + QLatin1String(command)), qPrintable(help));
    }
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestReportCommandLine)
#include "tst_reportcommandline.moc"
