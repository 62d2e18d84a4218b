// Times the forecasts of a fleet computed from rows in memory: the 90 days of 50 000 drives of the
// forecast corpus's families, one after the other and on every core (Forecast::computeEach), against the
// earlier 30-day forecast on the same drives; wall time (median of the runs) and the process's CPU time per
// run (of all its threads), which a busy machine inflates less.
//
//   forecast_bench [--drives N] [--runs N]

#include "baselines.h"
#include "benchtiming.h"
#include "forecast.h"
#include "forecastcorpus.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int drives = 50000;
    int runs = 15;
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--drives"))
            drives = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--runs"))
            runs = arguments[i + 1].toInt();
    }
    if (drives < forecastcorpus::familyCount || runs < 1) {
        std::fprintf(stderr, "usage: forecast_bench [--drives N] [--runs N]\n");
        return 2;
    }
    std::vector<forecastcorpus::Series> fleet = forecastcorpus::generate(drives / forecastcorpus::familyCount, 7);
    for (forecastcorpus::Series &series : fleet)
        series.days.remove(0, series.days.size() - Forecast::windowDays);

    std::size_t dated = 0;
    const std::clock_t cpuStart = std::clock();
    const double ms = bench::medianMs(runs, [&](int) {
        dated = 0;
        for (const forecastcorpus::Series &series : fleet)
            dated += Forecast::compute(series.days, series.picked).outcome() == Forecast::Outcome::FullOn;
    });
    const double cpuMs = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / runs;
    QList<DriveDays> days;
    for (const forecastcorpus::Series &series : fleet)
        days.append(series.days);
    const std::clock_t eachStart = std::clock();
    const double eachMs = bench::medianMs(runs, [&](int) { Forecast::computeEach(days, fleet.front().picked); });
    const double eachCpuMs = 1000.0 * double(std::clock() - eachStart) / CLOCKS_PER_SEC / runs;
    const std::clock_t earlierStart = std::clock();
    const double earlierMs = bench::medianMs(runs, [&](int) {
        for (const forecastcorpus::Series &series : fleet)
            baselines::earlierForecast(series.days, series.picked);
    });
    const double earlierCpuMs = 1000.0 * double(std::clock() - earlierStart) / CLOCKS_PER_SEC / runs;
    std::printf("\nForecasts of %zu drives from rows in memory (%zu dated), median of %d runs:\n", fleet.size(), dated, runs);
    std::printf("  %-28s %10s %10s\n", "", "wall", "CPU");
    std::printf("  %-28s %7.1f ms %7.1f ms   target <= %.0f ms for 50 000 drives\n", "forecast (45 or 90 days)", ms,
                cpuMs, 150.0 * double(fleet.size()) / 50000.0);
    std::printf("  %-28s %7.1f ms %7.1f ms   on %d threads\n", "the same on every core", eachMs, eachCpuMs,
                QThread::idealThreadCount());
    std::printf("  %-28s %7.1f ms %7.1f ms\n", "earlier forecast (30 days)", earlierMs, earlierCpuMs);
    return 0;
}
