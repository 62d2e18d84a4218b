// Times the overview's rows: the two queries of OverviewQuery plus the forecasts and judgements of every
// drive, as of the fleet's last day, on each fleet and engine.
//
//   overview_bench [--sqlite FOLDER] [--postgresql] [--runs N] MACHINESxDISKSxDAYS...
//
// Fleets with the same machines and disks read the same recordings, whatever their days: the figure on a
// longer fleet is given against the shortest one. The databases come from generate.

#include "benchfleet.h"
#include "database.h"
#include "fleetjudge.h"
#include "overviewquery.h"
#include "thresholds.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

struct Figures
{
    double ms = 0;
    std::size_t drives = 0;
    std::size_t problems = 0;
};

Figures measure(const QString &connectionString, const Fleet &fleet, int runs)
{
    Database database;
    database.setConnectionString(connectionString);
    database.open();
    const FleetJudge judge{Thresholds()};
    Figures figures;
    // The first run warms caches and is not counted.
    OverviewQuery(database).run(fleet.lastDay);
    figures.ms = bench::medianMs(runs, [&](int) {
        const std::vector<OverviewRow> rows = judge.judge(OverviewQuery(database).run(fleet.lastDay), fleet.lastDay);
        figures.drives = rows.size();
        figures.problems = std::size_t(std::count_if(rows.begin(), rows.end(), [](const OverviewRow &row) {
            return row.status != Thresholds::Status::Ok;
        }));
    });
    if (figures.drives != std::size_t(fleet.rowsPerDay()))
        throw std::runtime_error("the overview misses drives of the fleet");
    return figures;
}

void report(const char *engine, const std::vector<Fleet> &fleets, const std::vector<Figures> &figures)
{
    std::printf("\n%s: overview rows (queries, forecasts, judgement), median ms of the runs\n", engine);
    std::printf("  %-12s %9s %7s %9s %9s\n", "fleet", "rows", "drives", "problems", "overview");
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        std::printf("  %-12s %9lld %7zu %9zu %9.2f ms\n", qPrintable(fleets[i].size()), fleets[i].rows(),
                    figures[i].drives, figures[i].problems, figures[i].ms);
    }
    std::map<int, std::size_t> shortest;
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const auto found = shortest.find(fleets[i].rowsPerDay());
        if (found == shortest.end() || fleets[i].days < fleets[found->second].days)
            shortest[fleets[i].rowsPerDay()] = i;
    }
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const std::size_t base = shortest[fleets[i].rowsPerDay()];
        if (base != i) {
            std::printf("  overview on %s rows / on %s rows (same drives): %.2fx\n", qPrintable(fleets[i].size()),
                        qPrintable(fleets[base].size()), figures[i].ms / figures[base].ms);
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return BenchOptions::runProgram(argc, argv, "overview_bench", "[--sqlite FOLDER] [--postgresql] [--runs N]", [](const BenchOptions &options) {
        if (!options.sqliteFolder.isEmpty()) {
            std::vector<Figures> figures;
            for (const Fleet &fleet : options.fleets)
                figures.push_back(measure(bench::sqliteString(fleet, options.sqliteFolder), fleet, options.runs));
            report("SQLite", options.fleets, figures);
        }
        if (options.postgres) {
            std::vector<Figures> figures;
            for (const Fleet &fleet : options.fleets)
                figures.push_back(measure(bench::postgresString(fleet), fleet, options.runs));
            report("PostgreSQL", options.fleets, figures);
        }
        return 0;
    });
}
