// Times the morning mail as cron runs it: the whole program "plattwart-report bericht" (its three overviews,
// the 90 days of each problem drive, the charts, the MIME message) on a fleet of 1000 machines whose
// thresholds make exactly 50 drives a problem, and gives the message's size.
//
//   mail_bench [--sqlite FOLDER] [--postgresql] [--runs N] MACHINESxDISKSxDAYS...
//
// The databases come from generate.

#include "benchfleet.h"
#include "database.h"
#include "overviewquery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int problemDrives = 50;

// A warning share between the 50th and the 51st lowest free share of the fleet, and no forecast or age
// limit, so that those 50 drives are the problems.
QByteArray thresholdsFor(const QString &connectionString, const Fleet &fleet)
{
    Database database;
    database.setConnectionString(connectionString);
    database.open();
    std::vector<double> shares;
    for (const DriveFacts &facts : OverviewQuery(database).run(fleet.lastDay))
        shares.push_back(facts.latest.freePercent.value_or(0.0));
    std::sort(shares.begin(), shares.end());
    if (shares.size() <= size_t(problemDrives))
        throw std::runtime_error("the fleet has too few drives");
    const double warning = (shares[problemDrives - 1] + shares[problemDrives]) / 2;
    return "[Schwellen]\nWarnung=" + QByteArray::number(warning, 'f', 6) + " %\nKritisch="
           + QByteArray::number(warning / 2, 'f', 6) + " %\nTage=0\nTageKritisch=0\nAlter=1000\n";
}

struct Figures
{
    double ms = 0;
    qsizetype bytes = 0;
    qsizetype pictures = 0;
};

Figures measure(const QString &connectionString, const Fleet &fleet, int runs)
{
    QTemporaryDir folder;
    const QString program = QDir(folder.path()).filePath(QStringLiteral("plattwart-report"));
    QFile ini(QDir(folder.path()).filePath(QStringLiteral("plattwart.ini")));
    if (!QFile::copy(QStringLiteral(PLATTWART_REPORT_PROGRAM), program) || !ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot set up plattwart-report in a temporary folder");
    ini.write("[DB]\nProvider=" + connectionString.toUtf8() + '\n' + thresholdsFor(connectionString, fleet));
    ini.close();
    const QStringList arguments{QStringLiteral("bericht"), QStringLiteral("--an"), QStringLiteral("bench@example.org"),
                                QStringLiteral("--stichtag"), fleet.lastDay.toString(Qt::ISODate)};
    Figures figures;
    figures.ms = bench::medianMs(runs, [&](int) {
        QProcess report;
        report.start(program, arguments);
        if (!report.waitForFinished(120000) || report.exitCode() != 0)
            throw std::runtime_error("plattwart-report bericht failed: " + report.readAllStandardError().toStdString());
        const QByteArray message = report.readAllStandardOutput();
        figures.bytes = message.size();
        figures.pictures = message.count("Content-Type: image/png");
    });
    if (figures.pictures != problemDrives)
        throw std::runtime_error("the message has not one chart for each of the 50 problem drives");
    return figures;
}

void report(const char *engine, const Fleet &fleet, const Figures &figures)
{
    std::printf("\n%s: morning mail of %s with %d problem drives, median of the runs (target <= 1000 ms, <= 300 KB)\n",
                engine, qPrintable(fleet.size()), problemDrives);
    std::printf("  plattwart-report bericht %9.1f ms, message %7.1f KB, %lld charts\n", figures.ms,
                double(figures.bytes) / 1024.0, qlonglong(figures.pictures));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return BenchOptions::runProgram(argc, argv, "mail_bench", "[--sqlite FOLDER] [--postgresql] [--runs N]", [](const BenchOptions &options) {
        for (const Fleet &fleet : options.fleets) {
            if (!options.sqliteFolder.isEmpty())
                report("SQLite", fleet, measure(bench::sqliteString(fleet, options.sqliteFolder), fleet, options.runs));
            if (options.postgres)
                report("PostgreSQL", fleet, measure(bench::postgresString(fleet), fleet, options.runs));
        }
        return 0;
    });
}
