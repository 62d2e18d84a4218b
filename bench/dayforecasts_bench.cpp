// Times what the day window reads on a date change: the day query and, with it, the forecasts of the day's
// drives for the tooltips (DayForecasts, one read of the overview's facts), against the day query alone, as
// of the fleet's last day (every drive recorded), on each fleet and engine.
//
//   dayforecasts_bench [--sqlite FOLDER] [--postgresql] [--runs N] MACHINESxDISKSxDAYS...
//
// The databases come from generate.

#include "benchfleet.h"
#include "database.h"
#include "dayforecasts.h"
#include "dayquery.h"

#include <QLocale>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

struct Figures
{
    int rows = 0;
    double dayQueryMs = 0;
    double withForecastsMs = 0;
};

Figures measure(const QString &connectionString, const Fleet &fleet, int runs)
{
    Database database;
    database.setConnectionString(connectionString);
    database.open();
    const QDate day = fleet.lastDay;
    const QLocale german(QLocale::German, QLocale::Germany);
    Figures figures;
    // The first runs warm caches and are not counted.
    DayForecasts::read(database, DayQuery(database).run(day), day);
    figures.dayQueryMs = bench::medianMs(runs, [&](int) { figures.rows = int(DayQuery(database).run(day).size()); });
    figures.withForecastsMs = bench::medianMs(runs, [&](int) {
        const std::vector<DayRow> rows = DayQuery(database).run(day);
        const DayForecasts forecasts = DayForecasts::read(database, rows, day);
        if (!forecasts.toolTip(0, german).startsWith(QStringLiteral("Prognose: ")))
            throw std::runtime_error("the day's forecasts were not read");
    });
    return figures;
}

void report(const char *engine, const std::vector<Fleet> &fleets, const std::vector<Figures> &figures)
{
    std::printf("\n%s: the day window's read, median ms of the runs\n", engine);
    std::printf("  %-14s %10s %7s %12s %16s %7s\n", "fleet", "rows", "a day", "day query", "with forecasts",
                "ratio");
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        std::printf("  %-14s %10lld %7d %9.2f ms %13.2f ms %6.2fx\n", qPrintable(fleets[i].size()), fleets[i].rows(),
                    figures[i].rows, figures[i].dayQueryMs, figures[i].withForecastsMs,
                    figures[i].withForecastsMs / figures[i].dayQueryMs);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return BenchOptions::runProgram(argc, argv, "dayforecasts_bench", "[--sqlite FOLDER] [--postgresql] [--runs N]",
                                    [](const BenchOptions &options) {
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
