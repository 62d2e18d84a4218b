// Times the overview's rows: the queries of OverviewQuery plus the forecasts and judgements of every
// drive, as of the fleet's last day, on each fleet and engine, against the day query of the same day (one
// row per drive too), beside what the day window reads on a date change (the day query and the forecasts
// of its rows for the tooltips, DayForecasts), and checks the targets: 5000 drives <= 100 ms, 50 000 drives <= 500 ms and <= 5x
// the day query, 500 000 drives <= 5 s; a longer fleet <= 1.2x the shortest of the same drives above 2 days.
// Beside the overview with the kept forecasts: with every forecast computed (on every core and on 2), and
// as of the day before the last (a past day: every forecast computed); with kept forecasts 50 000 and
// 500 000 drives <= 2x their day query, computed or past 50 000 drives <= 4x.
//
//   overview_bench [--sqlite FOLDER] [--postgresql] [--runs N] MACHINESxDISKSxDAYS...
//
// Fleets with the same machines and disks read the same recordings, whatever their days: the figure on a
// longer fleet is given against the shortest one. The databases come from generate.

#include "benchfleet.h"
#include "database.h"
#include "dayforecasts.h"
#include "dayquery.h"
#include "fleetjudge.h"
#include "overviewquery.h"
#include "thresholds.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

struct Figures
{
    double ms = 0;
    double computedMs = 0;      // every forecast computed, on every core
    double computedTwoCoresMs = 0;
    double pastMs = 0;          // as of the day before the last
    double dayQueryMs = 0;
    double dayWindowMs = 0;     // the day query and its rows' forecasts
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
    const auto overview = [&](OverviewQuery::Path path, const QDate &day) {
        return bench::medianMs(runs, [&](int) { judge.judge(OverviewQuery(database, path).run(day), day); });
    };
    figures.computedMs = overview(OverviewQuery::Path::Computed, fleet.lastDay);
    figures.pastMs = overview(OverviewQuery::Path::Fastest, fleet.lastDay.addDays(-1));
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int cores = pool.maxThreadCount();
    pool.setMaxThreadCount(2);
    figures.computedTwoCoresMs = overview(OverviewQuery::Path::Computed, fleet.lastDay);
    pool.setMaxThreadCount(cores);
    DayQuery(database).run(fleet.lastDay);
    figures.dayQueryMs = bench::medianMs(runs, [&](int) { DayQuery(database).run(fleet.lastDay); });
    figures.dayWindowMs = bench::medianMs(runs, [&](int) {
        DayForecasts::read(database, DayQuery(database).run(fleet.lastDay), fleet.lastDay);
    });
    return figures;
}

// The targets that apply to a fleet of its size.
void reportTargets(const Fleet &fleet, const Figures &figures)
{
    const auto check = [&fleet](bool met, const char *target) {
        std::printf("    %s: %s %s\n", qPrintable(fleet.size()), target, met ? "met" : "MISSED");
    };
    if (fleet.rowsPerDay() == 5000)
        check(figures.ms <= 100, "overview of 5000 drives <= 100 ms");
    if (fleet.rowsPerDay() == 50000) {
        check(figures.ms <= 500, "overview of 50 000 drives <= 500 ms");
        check(figures.ms <= 5 * figures.dayQueryMs, "overview <= 5x the day query of its 50 000 rows");
        check(figures.ms <= 2 * figures.dayQueryMs, "with kept forecasts <= 2x the day query of its 50 000 rows");
        check(figures.computedMs <= 4 * figures.dayQueryMs, "all computed <= 4x the day query of its 50 000 rows");
        check(figures.pastMs <= 4 * figures.dayQueryMs, "as of a past day <= 4x the day query of its 50 000 rows");
    }
    if (fleet.rowsPerDay() == 500000) {
        check(figures.ms <= 5000, "overview of 500 000 drives <= 5 s");
        check(figures.ms <= 2 * figures.dayQueryMs, "with kept forecasts <= 2x the day query of its 500 000 rows");
    }
}

void report(const char *engine, const std::vector<Fleet> &fleets, const std::vector<Figures> &figures)
{
    std::printf("\n%s: overview rows (queries, forecasts, judgement), median ms of the runs\n", engine);
    std::printf("  %-14s %10s %7s %9s %12s %12s %7s %15s %12s %12s %12s\n", "fleet", "rows", "drives", "problems",
                "overview", "day query", "ratio", "day, tooltips", "computed", "on 2 cores", "past day");
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const Figures &f = figures[i];
        std::printf("  %-14s %10lld %7zu %9zu %9.2f ms %9.2f ms %6.2fx %12.2f ms %6.2f ms %4.1fx %6.2f ms %4.1fx"
                    " %6.2f ms %4.1fx\n", qPrintable(fleets[i].size()), fleets[i].rows(), f.drives, f.problems, f.ms,
                    f.dayQueryMs, f.ms / f.dayQueryMs, f.dayWindowMs, f.computedMs, f.computedMs / f.dayQueryMs,
                    f.computedTwoCoresMs, f.computedTwoCoresMs / f.dayQueryMs, f.pastMs, f.pastMs / f.dayQueryMs);
        reportTargets(fleets[i], figures[i]);
    }
    // Each fleet against the next shorter one of the same drives: 10 million rows against 1 million.
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        std::optional<std::size_t> base;
        for (std::size_t j = 0; j < fleets.size(); ++j) {
            if (fleets[j].rowsPerDay() == fleets[i].rowsPerDay() && fleets[j].days < fleets[i].days
                && (!base || fleets[j].days > fleets[*base].days))
                base = j;
        }
        if (base) {
            const double ratio = figures[i].ms / figures[*base].ms;
            std::printf("  overview on %s rows / on %s rows (same drives): %.2fx (target <= 1.2x: %s)\n",
                        qPrintable(fleets[i].size()), qPrintable(fleets[*base].size()), ratio,
                        ratio <= 1.2 ? "met" : "MISSED");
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
