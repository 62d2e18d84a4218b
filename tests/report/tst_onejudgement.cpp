#include "overviewfleet.h"
#include "overviewmodel.h"
#include "overviewwindow.h"
#include "reportrun.h"
#include "testdatabase.h"
#include "tfanzeige.h"

#include <QAction>
#include <QDir>
#include <QTableView>
#include <QtTest>

// One fleet, three judges in name: the viewer's "Übersicht", "uebersicht" and "pruefen" give every drive the
// same status and the same order, by the defaults, by the sections of "plattwart.ini" and by the check's
// options.
class TestOneJudgement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameStatusEverywhere_data();
    void sameStatusEverywhere();
};

namespace {

const QDate today = QDate::currentDate();

// "server:letter status" of the window's rows, in its order before a column is sorted.
QStringList windowStatuses(const QString &iniPath)
{
    Tfanzeige window(iniPath);
    window.overviewAction()->trigger();
    auto *overview = window.findChild<OverviewWindow *>(QStringLiteral("Uebersicht"));
    if (!overview)
        return {QStringLiteral("no window \"Übersicht\"")};
    const QAbstractItemModel &rows = *overview->table()->model();
    QStringList statuses;
    for (int row = 0; row < rows.rowCount(); ++row) {
        statuses << rows.index(row, OverviewModel::Server).data().toString() + QLatin1Char(':')
                        + rows.index(row, OverviewModel::Laufwerk).data().toString() + QLatin1Char(' ')
                        + rows.index(row, OverviewModel::Status).data().toString();
    }
    return statuses;
}

// The same of "uebersicht --csv", its status found by the header line; the fleet's names need no quotes.
QStringList reportStatuses(const QByteArray &csv)
{
    QStringList statuses;
    const QStringList lines = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const qsizetype status = lines.first().split(QLatin1Char(',')).indexOf(QStringLiteral("Status"));
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.split(QLatin1Char(','));
        statuses << fields.first() + QLatin1Char(':') + fields.at(1) + QLatin1Char(' ') + fields.at(status);
    }
    return statuses;
}

// The same of the check's line: the drives it names (most urgent first), then the others as OK in the
// order of its performance data.
QStringList checkStatuses(const QString &line)
{
    const QString summary = line.section(QStringLiteral(" | "), 0, 0);
    QStringList statuses;
    if (summary.contains(QStringLiteral(" auffällig: "))) {
        for (const QString &problem : summary.section(QStringLiteral(" auffällig: "), 1).split(QStringLiteral("; "))) {
            const QStringList words = problem.split(QLatin1Char(' '));
            statuses << words.at(0) + QLatin1Char(':') + words.at(1) + QLatin1Char(' ') + words.at(2);
        }
    }
    const QStringList performance = line.section(QStringLiteral(" | "), 1).trimmed().split(QLatin1Char(' '));
    for (const QString &data : performance.mid(statuses.size())) {
        const QString label = data.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('\''));
        statuses << label.section(QLatin1Char('_'), 0, 0) + QLatin1Char(':') + label.section(QLatin1Char('_'), 1)
                        + QStringLiteral(" OK");
    }
    return statuses;
}

} // namespace

void TestOneJudgement::sameStatusEverywhere_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QByteArray>("schwellen");       // sections of "plattwart.ini" for the window and "uebersicht"
    QTest::addColumn<QStringList>("options");        // the check's options, in place of the sections
    QTest::addColumn<QStringList>("expected");

    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const auto row = [engine](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", TestDatabase::engineName(engine), name) << engine;
        };
        row("defaults") << QByteArray() << QStringList()
                        << QStringList{"beta:D kritisch", "beta:C kritisch", "alpha:C Warnung", "gamma:C veraltet",
                                       "delta:E OK", "alpha:D OK", "epsilon:C OK"};
        // beta:C has 10000 MB free, gamma may pause for two weeks, alpha:C's forecast no longer warns,
        // epsilon warns from 60 % on.
        row("sections of each kind")
            << QByteArray("[Schwellen]\nKritisch=10 %; 5000 MB\n[Schwellen gamma]\nAlter=14\n[Schwellen alpha:C]\nTage=7\n"
                          "[Schwellen epsilon]\nWarnung=60 %\n")
            << QStringList()
            << QStringList{"beta:D kritisch", "beta:C Warnung", "epsilon:C Warnung", "alpha:C OK", "delta:E OK",
                           "alpha:D OK", "gamma:C OK"};
        row("the check's options as [Schwellen]")
            << QByteArray("[Schwellen]\nWarnung=60 %\nTage=7\nAlter=14\n")
            << QStringList{"-w", "60%", "--tage", "7", "--alter", "14"}
            << QStringList{"beta:D kritisch", "beta:C kritisch", "alpha:C Warnung", "alpha:D Warnung",
                           "epsilon:C Warnung", "gamma:C Warnung", "delta:E OK"};
    }
}

void TestOneJudgement::sameStatusEverywhere()
{
    QFETCH(QByteArray, schwellen);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    // As of today, the only day the check judges.
    QVERIFY_THROWS_NO_EXCEPTION(overviewfleet::add(database, today));
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));

    report.writeIni(fixture, schwellen);
    QCOMPARE(windowStatuses(QDir(report.folder()).filePath(QStringLiteral("plattwart.ini"))), expected);
    const ReportResult overview = report.run({QStringLiteral("uebersicht"), QStringLiteral("--csv")});
    QCOMPARE(overview.errorOutput, QString());
    QCOMPARE(reportStatuses(overview.output), expected);

    if (!options.isEmpty())
        report.writeIni(fixture);
    const ReportResult check = report.run(QStringList{QStringLiteral("pruefen")} + options);
    QCOMPARE(check.errorOutput, QString());
    QCOMPARE(checkStatuses(check.outputText().trimmed()), expected);
}

QTEST_MAIN(TestOneJudgement)
#include "tst_onejudgement.moc"
