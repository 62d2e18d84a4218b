// How well the forecast foresees the day a drive is full, on a generated corpus whose truth is known, and
// the same figures for six other ways of forecasting on the same series.
//
//   forecast_accuracy [--per-family N] [--seed S] [--misfits]
//
// --misfits lists each series the forecast misjudges: its family, truth, forecast and basis.
// Per family and method: the share of dated forecasts within 25 % of the truth, false alarms (a day under
// half the truth), misses (no day although the truth is within 90 days) and how often the 90 % range holds
// the truth, and the range's median width. A truth or a forecast beyond two years counts as two years.

#include "baselines.h"
#include "forecast.h"
#include "forecastcorpus.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace {

using forecastcorpus::Series;

// One method's answer for a series: the day count until full (nothing when the method names no
// day) and, when hasRange is set, a range from early to late days.
struct Prediction
{
    std::optional<int> days;
    bool hasRange = false;
    int early = 0;
    std::optional<int> late;    // nothing: open
};

// A named forecasting method; the order in methods() gives both the table's row order and the
// index into the tallies.
struct Method
{
    const char *name;
    std::function<Prediction(const Series &)> predict;
};

// Counts for one family and method, filled series by series through add(Series, Prediction) and
// summed into the "all" row through add(Tally).
struct Tally
{
    int series = 0;
    int dated = 0;
    int within = 0;
    int falseAlarms = 0;
    // Series whose truth lies within 90 days: the denominator for misses, counted whether or not a
    // day was forecast.
    int missChances = 0;
    int misses = 0;
    int ranges = 0;
    int rangeHolds = 0;
    std::vector<double> widths;     // late minus early day; infinite for an open range

    void add(const Series &series, const Prediction &prediction)
    {
        ++this->series;
        // A truth of nothing (never) and a truth beyond scoredDays both count as scoredDays; e.g.
        // truth 1000 scores as 730.
        const double truth = std::min(series.truth.value_or(forecastcorpus::scoredDays), forecastcorpus::scoredDays);
        if (series.truth && *series.truth <= 90)
            ++missChances;
        // A series without a forecast day counts only as a possible miss; it adds to no other
        // column.
        if (!prediction.days) {
            if (series.truth && *series.truth <= 90)
                ++misses;
            return;
        }
        ++dated;
        // The forecast is capped the same way, so a forecast of 900 days against a truth of never
        // counts as right.
        const double days = std::min(*prediction.days, forecastcorpus::scoredDays);
        // E.g. truth 40: a forecast of 48 is within (8 ≤ 10), one of 52 is not.
        within += std::abs(days - truth) <= 0.25 * truth;
        // E.g. truth 40: a forecast of 19 days is a false alarm, 20 is not.
        falseAlarms += days < truth / 2.0;
        if (prediction.hasRange) {
            ++ranges;
            // An open range has an infinite late end, so it holds any truth from early on and its
            // width is infinite.
            const double late = prediction.late ? double(*prediction.late) : std::numeric_limits<double>::infinity();
            // The early end is capped like the truth, so an early end beyond two years still holds
            // a truth that counts as two years.
            rangeHolds += std::min(prediction.early, forecastcorpus::scoredDays) <= truth && truth <= late;
            widths.push_back(late - prediction.early);
        }
    }

    // Widths are concatenated, so the "all" row's median is taken over every series rather than
    // over the family medians.
    void add(const Tally &other)
    {
        series += other.series;
        dated += other.dated;
        within += other.within;
        falseAlarms += other.falseAlarms;
        missChances += other.missChances;
        misses += other.misses;
        ranges += other.ranges;
        rangeHolds += other.rangeHolds;
        widths.insert(widths.end(), other.widths.begin(), other.widths.end());
    }

    // Takes the upper median of a copy: with 4 widths the element at index 2. A dash when no
    // ranges were given, "open" when the median range is open.
    QString medianWidth() const
    {
        if (widths.empty())
            return QStringLiteral("–");
        std::vector<double> sorted = widths;
        const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return std::isinf(*middle) ? QStringLiteral("open") : QStringLiteral("%1 d").arg(*middle);
    }
};

// Only the FullOn and AlreadyFull outcomes give a day and a range; an already full drive's range
// ends at 0 days.
Prediction plattwart(const Series &series)
{
    const Forecast forecast = Forecast::compute(series.days, series.picked);
    Prediction prediction;
    if (forecast.outcome() == Forecast::Outcome::FullOn || forecast.outcome() == Forecast::Outcome::AlreadyFull) {
        prediction.days = forecast.daysLeft();
        prediction.hasRange = true;
        prediction.early = forecast.earlyDaysLeft();
        prediction.late = forecast.outcome() == Forecast::Outcome::AlreadyFull ? 0 : forecast.lateDaysLeft();
    }
    return prediction;
}

// The other methods give no range, so their range columns show a dash.
Prediction dayOnly(std::optional<int> days)
{
    Prediction prediction;
    prediction.days = days;
    return prediction;
}

const std::vector<Method> &methods()
{
    // Built once on first call and shared by every later call.
    static const std::vector<Method> all = {
        {"plattwart", plattwart},
        {"least squares, 7 days", [](const Series &s) { return dayOnly(baselines::leastSquares(s.days, s.picked, 7)); }},
        {"least squares, 30 days",
         [](const Series &s) { return dayOnly(baselines::leastSquares(s.days, s.picked, 30)); }},
        {"used share, 7 days", [](const Series &s) { return dayOnly(baselines::usedShareTimeLeft(s.days, s.picked)); }},
        {"exponential average", [](const Series &s) { return dayOnly(baselines::exponentialChanges(s.days, s.picked)); }},
        {"7-day average change",
         [](const Series &s) { return dayOnly(baselines::weekAverageChange(s.days, s.picked)); }},
        {"earlier forecast", [](const Series &s) { return dayOnly(baselines::earlierForecast(s.days, s.picked)); }},
    };
    return all;
}

QString share(int part, int whole)
{
    // One decimal, e.g. 19 of 20 gives "95.0 %"; a dash when there is nothing to divide by.
    return whole ? QStringLiteral("%1 %").arg(100.0 * part / whole, 0, 'f', 1) : QStringLiteral("–");
}

void printRow(const char *family, const char *method, const Tally &tally)
{
    // One row of a Markdown table whose columns follow the header printed in main.
    std::printf("| %s | %s | %d | %d | %d (%s) | %d | %d of %d | %s | %s |\n", family, method, tally.series,
                tally.dated, tally.within, qPrintable(share(tally.within, tally.dated)), tally.falseAlarms, tally.misses,
                tally.missChances, tally.ranges ? qPrintable(share(tally.rangeHolds, tally.ranges)) : "–",
                qPrintable(tally.medianWidth()));
}

void printMisfit(const Series &series)
{
    // Computed again beside plattwart() for its texts and trend, which Prediction does not carry.
    const Forecast forecast = Forecast::compute(series.days, series.picked);
    const Prediction prediction = plattwart(series);
    const int truth = series.truth.value_or(forecastcorpus::scoredDays);
    const int days = std::min(prediction.days.value_or(forecastcorpus::scoredDays), forecastcorpus::scoredDays);
    // With no day, early stays 0 and late stays empty, so the range counts as holding.
    const bool holds = prediction.early <= truth && (!prediction.late || truth <= *prediction.late);
    // Nothing is printed when the day is within 25 % and the range holds the truth, or when no day
    // was forecast and the capped forecast is still within 25 %.
    if (std::abs(days - truth) <= 0.25 * truth && (holds || !prediction.days))
        return;
    // The forecast's texts are printed in German, matching the "MB/Tag" unit.
    const QLocale german(QLocale::German, QLocale::Germany);
    std::printf("%s: truth %d, forecast %d (%s; %s), trend %.1f MB/Tag\n", forecastcorpus::familyName(series.family),
                truth, days, qPrintable(forecast.text(german)), qPrintable(forecast.basisText(german)),
                forecast.slopePerDay());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int perFamily = 100;
    unsigned seed = 20261217;
    bool misfits = false;
    // Any unknown argument, or a flag missing its value, sets perFamily to 0 so that the usage
    // line is printed.
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--misfits"))
            misfits = true;
        else if (arguments[i] == QLatin1String("--per-family") && i + 1 < arguments.size())
            perFamily = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--seed") && i + 1 < arguments.size())
            seed = arguments[++i].toUInt();
        else
            perFamily = 0;
    }
    // Also catches a non-numeric --per-family, which toInt turns into 0.
    if (perFamily < 1) {
        std::fprintf(stderr, "usage: forecast_accuracy [--per-family N] [--seed S] [--misfits]\n");
        return 2;
    }
    const std::vector<Series> corpus = forecastcorpus::generate(perFamily, seed);
    // The misfit listing replaces the table; nothing is tallied.
    if (misfits) {
        for (const Series &series : corpus)
            printMisfit(series);
        return 0;
    }
    // Indexed first by method, then by family.
    std::vector<std::vector<Tally>> tallies(methods().size(), std::vector<Tally>(forecastcorpus::familyCount));
    for (const Series &series : corpus) {
        for (size_t m = 0; m < methods().size(); ++m)
            tallies[m][size_t(series.family)].add(series, methods()[m].predict(series));
    }

    std::printf("Forecast accuracy: %d series per family, seed %u\n\n", perFamily, seed);
    std::printf("| Family | Method | Series | Dated | Right (within 25 %%) | False alarms | Misses | Range holds truth"
                " | Median width |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // Rows run family by family with every method inside, then the "all" rows per method.
    for (int family = 0; family < forecastcorpus::familyCount; ++family) {
        for (size_t m = 0; m < methods().size(); ++m)
            printRow(forecastcorpus::familyName(forecastcorpus::Family(family)), methods()[m].name, tallies[m][size_t(family)]);
    }
    for (size_t m = 0; m < methods().size(); ++m) {
        Tally total;
        for (const Tally &tally : tallies[m])
            total.add(tally);
        printRow("all", methods()[m].name, total);
    }
    // The targets are printed for the reader to compare; nothing here checks them.
    std::printf("\nTargets: >= 95 %% of dated forecasts within 25 %%, no false alarm on rotation, purge and stairs, the"
                " range holding the truth in 85-95 %% in every family that gets a day, every family at least as good as"
                " the best other method.\n");
    return 0;
}
