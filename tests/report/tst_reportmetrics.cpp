#include "metricsclients.h"
#include "recordings.h"
#include "reportrun.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

// "plattwart-report metriken" for Prometheus: the real readers accept the output (promtool check metrics)
// and serve it (prometheus-node-exporter's textfile collector, read back from its /metrics), label values
// escaped; --ausgabe replaces the file in one step.
class TestReportMetrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servedByNodeExporter_data() { TestDatabase::addEngineRows(); }
    void servedByNodeExporter();
    void failedWriteKeepsTheOldFile();
};

namespace {

const QDate today = QDate::currentDate();
const QString awkwardName = QStringLiteral("a\"b;c,d\ne\\f");
constexpr double mebibyte = 1024.0 * 1024.0;

// A flat drive, one falling by 10 MB a day and a drive without capacity, each with 20 days up to today.
void recordFleet(Database &database)
{
    Recordings recordings(database);
    recordings.addDaily(QStringLiteral("pc-buero"), QStringLiteral("C"), today.addDays(-19), today, 2000000, 500000, 0);
    recordings.addDaily(awkwardName, QStringLiteral("D"), today.addDays(-19), today, 1000, 550, -10);
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("E"), today, QTime(7, 30), std::nullopt, 40);
}

QString key(const char *metric, const QString &server, const char *letter)
{
    return QLatin1String(metric) + QStringLiteral("{laufwerk=%1,server=%2}").arg(QLatin1String(letter), server);
}

QMap<QString, double> expectedSamples()
{
    const double morning = double(QDateTime(today, QTime(6, 0)).toSecsSinceEpoch());
    return {
        {key("plattwart_kapazitaet_bytes", "pc-buero", "C"), 2000000 * mebibyte},
        {key("plattwart_frei_bytes", "pc-buero", "C"), 500000 * mebibyte},
        {key("plattwart_frei_ratio", "pc-buero", "C"), 0.25},
        {key("plattwart_trend_bytes_pro_tag", "pc-buero", "C"), 0.0},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", "pc-buero", "C"), morning},
        {key("plattwart_kapazitaet_bytes", awkwardName, "D"), 1000 * mebibyte},
        {key("plattwart_frei_bytes", awkwardName, "D"), 360 * mebibyte},
        {key("plattwart_frei_ratio", awkwardName, "D"), 0.36},
        {key("plattwart_trend_bytes_pro_tag", awkwardName, "D"), -10 * mebibyte},
        {key("plattwart_tage_bis_voll", awkwardName, "D"), 36},
        {key("plattwart_tage_bis_voll_fruehestens", awkwardName, "D"), 36},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", awkwardName, "D"), morning},
        {key("plattwart_frei_bytes", "pc-buero", "E"), 40 * mebibyte},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", "pc-buero", "E"),
         double(QDateTime(today, QTime(7, 30)).toSecsSinceEpoch())},
    };
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestReportMetrics::servedByNodeExporter()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordFleet(database);
    REPORT_RUN(report);
    report.writeIni(fixture);

    const ReportResult printed = report.run({QStringLiteral("metriken")});
    QCOMPARE(printed.errorOutput, QString());
    QCOMPARE(printed.exitCode, 0);
    QString problems;
    QVERIFY2(metricsclients::promtoolAccepts(printed.output, problems), qPrintable(problems + printed.outputText()));
    QCOMPARE(metricsclients::samples(printed.output, QStringLiteral("plattwart_")), expectedSamples());

    const QTemporaryDir textfiles;
    const QString path = QDir(textfiles.path()).filePath(QStringLiteral("plattwart.prom"));
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("# nicht mehr gültig\n") > 0);
    stale.close();
    const ReportResult written = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), path});
    QCOMPARE(written.errorOutput, QString());
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.output, QByteArray());
    QCOMPARE(fileContents(path), printed.output);
    // Nothing but the file is left in the folder, and the exporter (another user) may read it.
    QCOMPARE(QDir(textfiles.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plattwart.prom")});
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);

    metricsclients::NodeExporter exporter(textfiles.path());
    QByteArray served;
    QVERIFY2(exporter.fetchMetrics(served, problems), qPrintable(problems));
    QCOMPARE(metricsclients::samples(served, QStringLiteral("node_textfile_scrape_error")),
             (QMap<QString, double>{{QStringLiteral("node_textfile_scrape_error{}"), 0.0}}));
    QCOMPARE(metricsclients::samples(served, QStringLiteral("plattwart_")), expectedSamples());
}

void TestReportMetrics::failedWriteKeepsTheOldFile()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    REPORT_RUN(report);
    report.writeIni(fixture);
    const QTemporaryDir folder;
    const QString missingFolder = QDir(folder.path()).filePath(QStringLiteral("fehlt/plattwart.prom"));
    const ReportResult result = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), missingFolder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(missingFolder), qPrintable(result.errorOutput));

    // A database that cannot be read leaves the previous metrics in place.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("plattwart.prom"));
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::WriteOnly) && previous.write("plattwart_frei_bytes 1\n") > 0);
    previous.close();
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    QCOMPARE(report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), path}).exitCode, 1);
    QCOMPARE(fileContents(path), QByteArray("plattwart_frei_bytes 1\n"));
}

QTEST_GUILESS_MAIN(TestReportMetrics)
#include "tst_reportmetrics.moc"
