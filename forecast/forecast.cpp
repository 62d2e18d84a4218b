#include "forecast.h"

#include "freeseries.h"
#include "robuststats.h"
#include "tools.h"

#include <QStringBuilder>
#include <QStringList>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using Point = FreeSeries::Point;

// The two-sided 90 % quantile of the normal distribution.
constexpr double confidenceZ = 1.6449;
// A median has pi/2 times the variance of a mean of normal values.
const double medianVariance = std::acos(-1.0) / 2.0;
// The last two weeks replace the longer line when their rate differs by more than this many standard
// errors and by more than this share of the faster of the two.
constexpr double paceSpreads = 3.0;
constexpr double paceShare = 0.25;
// A curve is taken only where its bend exceeds this many standard errors, and where its flat bound of this
// many times the range's quantile fills.
constexpr double bendSpreads = 2.5;
constexpr double curveBoundSpreads = 2.0;
// The days the back-test holds out: each trend is fitted without them and judged by how well it
// continues into them.
constexpr int backTestDays = 7;
// A parabola replaces a line only where its back-test's squared error is below this share of the line's.
constexpr double backTestShare = 0.7;
// How many times wider than their standard errors tell the ranges of a parabola, of a change of pace and of
// a drive filling in steps are (see Forecast::spreadFactor).
constexpr double curveSpreadFactor = 4.0;
// A parabola continues a growth that keeps speeding up too slowly (the truth lies before its day far more
// often than after it): its early bound reaches this many standard errors further.
constexpr double curveEarlySpreadFactor = 8.0;
// A sawtooth's errors of fill rate and cleanup are taken as independent, though both come from the same
// cycles: its range is narrower than they tell, the more so the more cycles the window holds (a weekly
// rotation against a monthly purge). A sawtooth of cycles up to rotationDays is a rotation.
constexpr double rotationSpreadFactor = 0.6;
constexpr double purgeSpreadFactor = 0.8;
constexpr double rotationDays = 14.0;
// A line's early bound reaches the day of the parabola where that bends towards less free space by this
// many standard errors and would have foreseen the last week better than the line: too little to be
// taken, enough that the early day must allow for it.
constexpr double hintSpreads = 1.0;
constexpr double recentSpreadFactor = 2.5;
constexpr double stepsSpreadFactor = 3.0;
// A drive fills in steps (full backups) when its window holds this many.
constexpr qsizetype minimumSteps = 3;

// Slopes between each day of a stretch and the day half the stretch later: Theil's abbreviated estimator,
// a linear number of pairs instead of all of them.
struct Slopes
{
    robuststats::Sample values;
    double squaredLags = 0.0;

    void add(const Point *first, const Point *last)
    {
        const size_t count = size_t(last - first);
        const size_t lag = (count + 1) / 2;
        for (size_t i = 0; i + lag < count; ++i) {
            const double days = first[i + lag].day - first[i].day;
            values.push_back((first[i + lag].free - first[i].free) / days);
            squaredLags += days * days;
        }
    }

    // The median slope and its standard error for a spread of the level.
    double rate() { return robuststats::median(values); }
    double rateError(double levelSpread) const
    {
        return squaredLags > 0.0 ? levelSpread * std::sqrt(2.0 * medianVariance / squaredLags) : 0.0;
    }
};

// A stretch's level on its middle day for a rate, and the spread of the days around it.
struct Level
{
    double anchor;
    double level;
    double spread;
    double error;
};

Level levelOf(const Point *first, const Point *last, double rate)
{
    const size_t count = size_t(last - first);
    const double anchor = first[count / 2].day;
    robuststats::Sample residuals;
    for (const Point *point = first; point < last; ++point)
        residuals.push_back(point->free - rate * (point->day - anchor));
    const double level = robuststats::median(residuals);
    const double spread = robuststats::spread(residuals, level);
    return {anchor, level, spread, std::sqrt(medianVariance / double(count))};
}

// A robust line through a stretch, its errors from the stretch's spread.
struct Line
{
    double rate;
    double rateError;
    Level level;
};

Line fitLine(const Point *first, const Point *last)
{
    Slopes slopes;
    slopes.add(first, last);
    const double rate = slopes.rate();
    const Level level = levelOf(first, last, rate);
    return {rate, slopes.rateError(level.spread), level};
}

FillPattern linePattern(const Line &line)
{
    FillPattern pattern;
    pattern.anchor = line.level.anchor;
    pattern.values.level = line.level.level;
    pattern.values.rate = line.rate;
    pattern.errors.level = line.level.spread * line.level.error;
    pattern.errors.rate = line.rateError;
    return pattern;
}

// Where the last two weeks begin, when they hold enough days, follow enough older days and fill at a
// clearly different pace than those; else nothing. Both rates' errors rest on the spread of the daily
// changes: two weeks alone tell the spread too roughly.
std::optional<size_t> paceChange(const FreeSeries::Points &points, double levelSpread)
{
    const auto recent = std::find_if(points.begin(), points.end(),
                                     [](const Point &point) { return point.day > -Forecast::recentDays; });
    const size_t first = size_t(recent - points.begin());
    if (qsizetype(first) < Forecast::minimumDays || points.size() - qsizetype(first) < Forecast::minimumDays)
        return std::nullopt;
    Slopes earlier;
    earlier.add(points.data(), points.data() + first);
    Slopes lately;
    lately.add(points.data() + first, points.data() + points.size());
    const double earlierRate = earlier.rate();
    const double latelyRate = lately.rate();
    const double difference = std::abs(latelyRate - earlierRate);
    const double error = std::hypot(lately.rateError(levelSpread), earlier.rateError(levelSpread));
    const double faster = std::max(std::abs(latelyRate), std::abs(earlierRate));
    if (difference > paceSpreads * error && difference > paceShare * faster)
        return first;
    return std::nullopt;
}

// A least-squares parabola through a stretch, in terms that are orthogonal over its days (mean, slope,
// bend), so that their standard errors from the residuals' spread are independent.
FillPattern curvePattern(const Point *first, const Point *last)
{
    const double count = double(last - first);
    double meanDay = 0.0;
    double meanFree = 0.0;
    for (const Point *point = first; point < last; ++point) {
        meanDay += point->day / count;
        meanFree += point->free / count;
    }
    double squares = 0.0;
    double cubes = 0.0;
    double slopeSum = 0.0;
    for (const Point *point = first; point < last; ++point) {
        const double x = point->day - meanDay;
        squares += x * x;
        cubes += x * x * x;
        slopeSum += x * (point->free - meanFree);
    }
    FillPattern pattern;
    pattern.anchor = meanDay;
    pattern.curveOffset = squares / count;
    pattern.curveTilt = squares > 0.0 ? cubes / squares : 0.0;
    pattern.values.level = meanFree;
    pattern.values.rate = squares > 0.0 ? slopeSum / squares : 0.0;
    double curveSquares = 0.0;
    double curveSum = 0.0;
    for (const Point *point = first; point < last; ++point) {
        const double x = point->day - meanDay;
        const double q = x * x - pattern.curveTilt * x - pattern.curveOffset;
        curveSquares += q * q;
        curveSum += q * point->free;
    }
    pattern.values.bend = curveSquares > 0.0 ? 2.0 * curveSum / curveSquares : 0.0;
    // The residuals' root mean square over the degrees of freedom: one pass, where a median would cost
    // as much as the fit; the days far off the others are gone already.
    double residualSquares = 0.0;
    for (const Point *point = first; point < last; ++point) {
        const double residual = point->free - pattern.freeAt(pattern.values, point->day);
        residualSquares += residual * residual;
    }
    const double spread = count > 3.0 ? std::sqrt(residualSquares / (count - 3.0)) : 0.0;
    pattern.errors.level = spread / std::sqrt(count);
    pattern.errors.rate = squares > 0.0 ? spread / std::sqrt(squares) : 0.0;
    pattern.errors.bend = curveSquares > 0.0 ? 2.0 * spread / std::sqrt(curveSquares) : 0.0;
    return pattern;
}

// Whether a parabola's filling speeds up clearly: a bend towards less free space of several errors, and
// even a flat bound of twice the 90 % quantile gets to zero within the days it may foresee (a bend that
// noise made leaves it open).
bool speedsUp(const FillPattern &curve, int foreseeableDays)
{
    return curve.values.bend < -bendSpreads * curve.errors.bend && curve.netRate(curve.values) < 0.0
           && curve.emptyMoment(curve.shiftedBy(curveBoundSpreads * confidenceZ), foreseeableDays);
}

// The ways a drive without a rhythm of cleanups may go on: the long line, the line of the recent days,
// the parabola.
enum class Trend { Line, Recent, Curve };

FillPattern trendOver(Trend trend, const Point *first, const Point *last, int recentFrom)
{
    if (trend == Trend::Curve)
        return curvePattern(first, last);
    if (trend == Trend::Recent)
        first = std::find_if(first, last, [recentFrom](const Point &point) { return point.day > recentFrom; });
    return linePattern(fitLine(first, last));
}

// The squared error of a trend fitted to the days before the last backTestDays, on those days.
double backTestError(Trend trend, const FreeSeries::Points &points)
{
    const Point *const end = points.data() + points.size();
    const Point *const held = std::find_if(points.data(), end,
                                           [](const Point &point) { return point.day > -backTestDays; });
    if (held - points.data() < Forecast::minimumDays)
        return std::numeric_limits<double>::infinity();
    const FillPattern fitted = trendOver(trend, points.data(), held, -backTestDays - Forecast::recentDays);
    double squares = 0.0;
    for (const Point *point = held; point < end; ++point) {
        const double error = fitted.freeAt(fitted.values, point->day) - point->free;
        squares += error * error;
    }
    return squares;
}

// The cleanups' period and the day of the next one, as a robust line through the days of the cleanups
// over their numbers: a cleanup seen late because the days before it went unrecorded, or one missed, moves
// neither. A period off by a day would add a day's filling to every cycle.
void timeCleanups(FillPattern &pattern, const FreeSeries::Points &points, const FreeSeries::Positions &cleanups)
{
    robuststats::Sample gaps;
    for (qsizetype i = 1; i < cleanups.size(); ++i)
        gaps.push_back(points[qsizetype(cleanups[i])].day - points[qsizetype(cleanups[i - 1])].day);
    const double roughPeriod = std::max(1.0, robuststats::median(gaps));
    const double firstDay = points[cleanups.front()].day;
    FreeSeries::Points numbered;
    for (const size_t cleanup : cleanups)
        numbered.push_back({int(std::lround((points[cleanup].day - firstDay) / roughPeriod)), double(points[cleanup].day)});
    Slopes periods;
    periods.add(numbered.data(), numbered.data() + numbered.size());
    pattern.period = std::max(1.0, periods.rate());
    const Level middle = levelOf(numbered.data(), numbered.data() + numbered.size(), pattern.period);
    pattern.nextCleanup = middle.level + (numbered.back().day - middle.anchor + 1) * pattern.period;
    while (pattern.nextCleanup <= 0.0)
        pattern.nextCleanup += pattern.period;
}

// Where the drive fills in steps, the long-run change is the one of the cycles' low points, the last day
// before each cleanup: the difference of the steps' filling and the cleanups' amounts is a small one of two
// large and changing numbers (the steps grow as the data grows). The cleanup amount and today's level
// follow from it.
void followTheLows(FillPattern &pattern, const FreeSeries &series)
{
    const FreeSeries::Points &points = series.points();
    FreeSeries::Points lows;
    for (const size_t cleanup : series.cleanups())
        lows.push_back(points[qsizetype(cleanup) - 1]);
    Slopes slopes;
    slopes.add(lows.data(), lows.data() + lows.size());
    const double net = slopes.rate();
    const Level level = levelOf(lows.data(), lows.data() + lows.size(), net);
    pattern.values.cleanup = (net - pattern.values.rate) * pattern.period;
    const double spread = std::max(level.spread, series.levelSpread());
    pattern.errors.cleanup = std::hypot(pattern.errors.rate, slopes.rateError(spread)) * pattern.period;
    // The current cycle ends on the lows' line too: today's level is where the cycle's filling from
    // today meets it on the cycle's last day.
    const double lastDay = std::ceil(pattern.nextCleanup) - 1.0;
    const double today = level.level + net * (lastDay - level.anchor) - pattern.values.rate * lastDay;
    pattern.values.level = today + pattern.values.rate * pattern.anchor;
    pattern.errors.level = std::hypot(pattern.errors.level, spread * level.error);
    robuststats::Sample leads;
    for (const size_t cleanup : series.cleanups()) {
        const auto step = std::find_if(series.steps().rbegin(), series.steps().rend(),
                                       [cleanup](size_t position) { return position < cleanup; });
        if (step != series.steps().rend())
            leads.push_back(points[qsizetype(cleanup) - 1].day - points[qsizetype(*step)].day);
    }
    pattern.stepLead = robuststats::median(leads);
}

// Whether the drive fills in steps: several drops that stay, days apart (a pace that took every day's
// change beyond the usual one is no step).
bool fillsInSteps(const FreeSeries &series)
{
    const FreeSeries::Positions &steps = series.steps();
    if (steps.size() < minimumSteps)
        return false;
    robuststats::Sample gaps;
    for (qsizetype i = 1; i < steps.size(); ++i)
        gaps.push_back(series.points()[qsizetype(steps[i])].day - series.points()[qsizetype(steps[i - 1])].day);
    return robuststats::median(gaps) >= 2.0;
}

// The typical step of a drive that fills in steps: its amount beyond the day's usual change, from the
// last few, and the days from one to the next.
Forecast::Steps stepsOf(const FreeSeries &series)
{
    const FreeSeries::Points &points = series.points();
    const FreeSeries::Positions &steps = series.steps();
    robuststats::Sample amounts;
    for (qsizetype i = std::max<qsizetype>(0, steps.size() - minimumSteps); i < steps.size(); ++i) {
        const Point &after = points[qsizetype(steps[i])];
        const Point &before = points[qsizetype(steps[i]) - 1];
        amounts.push_back(before.free - after.free + series.typicalChange() * (after.day - before.day));
    }
    robuststats::Sample gaps;
    for (qsizetype i = 1; i < steps.size(); ++i)
        gaps.push_back(points[qsizetype(steps[i])].day - points[qsizetype(steps[i - 1])].day);
    Forecast::Steps facts;
    facts.amountMb = robuststats::median(amounts);
    facts.days = int(std::lround(robuststats::median(gaps)));
    facts.fitting = facts.amountMb > 0.0 ? int(std::floor(points.back().free / facts.amountMb)) : 0;
    return facts;
}

// Filling between cleanups, a typical cleanup every typical period, from the level since the last one.
FillPattern sawtoothPattern(const FreeSeries &series)
{
    const FreeSeries::Points &points = series.points();
    const FreeSeries::Positions &cleanups = series.cleanups();
    Slopes slopes;
    size_t from = 0;
    for (const size_t cleanup : cleanups) {
        slopes.add(points.data() + from, points.data() + cleanup);
        from = cleanup;
    }
    slopes.add(points.data() + from, points.data() + points.size());
    FillPattern pattern;
    pattern.values.rate = slopes.rate();

    robuststats::Sample amounts;
    for (const size_t cleanup : cleanups) {
        const Point &after = points[cleanup];
        const Point &before = points[cleanup - 1];
        amounts.push_back(after.free - before.free - pattern.values.rate * (after.day - before.day));
    }
    const double amountError = std::sqrt(medianVariance / double(amounts.size()));
    pattern.values.cleanup = robuststats::median(amounts);
    const double amountSpread = robuststats::spread(amounts, pattern.values.cleanup);
    timeCleanups(pattern, points, cleanups);
    const Level level = levelOf(points.data() + from, points.data() + points.size(), pattern.values.rate);
    const double spread = series.levelSpread();
    pattern.anchor = level.anchor;
    pattern.values.level = level.level;
    pattern.errors.level = spread * level.error;
    pattern.errors.rate = slopes.rateError(spread);
    pattern.errors.cleanup = std::max(spread * std::sqrt(2.0), amountSpread) * amountError;
    if (fillsInSteps(series))
        followTheLows(pattern, series);
    return pattern;
}

QString daysText(const QLocale &locale, int days)
{
    if (days == 0)
        return QStringLiteral("heute");
    if (days == 1)
        return QStringLiteral("in 1 Tag");
    return QStringLiteral("in %1 Tagen").arg(locale.toString(days));
}

// A step's size as a person reads it: GB with three significant digits from 1 GB on, else MB.
QString sizeText(const QLocale &locale, double mb)
{
    if (mb < 1024.0)
        return QStringLiteral("%1 MB").arg(locale.toString(std::lround(mb)));
    const double gb = mb / 1024.0;
    return QStringLiteral("%1 GB").arg(locale.toString(gb, 'f', gb < 10.0 ? 2 : gb < 100.0 ? 1 : 0));
}

// "Sicherungen: jede Woche etwa 120 GB, die nächste passt noch zweimal".
QString stepsText(const QLocale &locale, const Forecast::Steps &steps)
{
    static const char *const times[] = {"einmal", "zweimal", "dreimal"};
    QString every = QStringLiteral("alle %1 Tage").arg(locale.toString(steps.days));
    if (steps.days >= 6 && steps.days <= 8)
        every = QStringLiteral("jede Woche");
    else if (steps.days <= 1)
        every = QStringLiteral("jeden Tag");
    QString fits = QStringLiteral("die nächste passt noch %1-mal").arg(locale.toString(steps.fitting));
    if (steps.fitting < 1)
        fits = QStringLiteral("die nächste passt nicht mehr");
    else if (steps.fitting <= 3)
        fits = QStringLiteral("die nächste passt noch %1").arg(QLatin1String(times[steps.fitting - 1]));
    return QStringLiteral("Sicherungen: %1 etwa %2, %3").arg(every, sizeText(locale, steps.amountMb), fits);
}

QString countText(const QLocale &locale, int count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(locale.toString(count), count == 1 ? one : many);
}

// The trend of a drive without a rhythm of cleanups: the long line, or the recent days' line where their
// pace differs clearly, or a parabola where filling clearly speeds up; between the admitted ones the one
// that would have continued best into the last week, the long line where none does clearly better. A
// parabola that bends towards filling too weakly to be taken, but continues better than the long line,
// is hinted: the range's early day allows for it.
FillPattern trendPattern(FreeSeries &series, bool &curved, std::optional<FillPattern> &hinted)
{
    const FreeSeries::Points &points = series.points();
    const std::optional<size_t> recent = paceChange(points, series.levelSpread());
    const Point *const end = points.data() + points.size();
    const FillPattern curve = curvePattern(points.data(), end);
    Trend trend = recent ? Trend::Recent : Trend::Line;
    const int foreseeable = Forecast::foreseeableTimes * (1 - points.front().day);
    const bool admitted = speedsUp(curve, foreseeable);
    // After a change of pace the recent line is right and a parabola only bends round the kink.
    const bool hints = !recent && curve.values.bend < -hintSpreads * curve.errors.bend
                       && curve.netRate(curve.values) < 0.0;
    const double curveError = admitted || hints ? backTestError(Trend::Curve, points) : 0.0;
    const double trendError = admitted || hints ? backTestError(trend, points) : 0.0;
    if (admitted && curveError < backTestShare * trendError)
        trend = Trend::Curve;
    curved = trend == Trend::Curve;
    if (curved)
        return curve;
    if (hints && curveError < trendError)
        hinted = curve;
    if (recent)
        series.startAt(*recent, FreeSeries::Start::PaceChange);
    return linePattern(fitLine(points.data(), points.data() + points.size()));
}

} // namespace

Forecast::Forecast(Outcome outcome, const QDate &pickedDay)
    : m_outcome(outcome), m_pickedDay(pickedDay)
{
}

Forecast Forecast::compute(const DriveDays &days, const QDate &pickedDay)
{
    FreeSeries series(days, pickedDay, shortWindowDays);
    Forecast forecast(Outcome::TooFewRecordings, pickedDay);
    forecast.m_wantsLongWindow = !series.cleanups().empty();
    if (forecast.m_wantsLongWindow)
        series = FreeSeries(days, pickedDay, windowDays, series);
    if (series.endsFull())
        forecast.m_outcome = Outcome::AlreadyFull;
    if (series.endsFull() || series.isEmpty())
        return forecast;
    if (series.cleanups().size() == 1)
        series.startAt(series.cleanups().front(), FreeSeries::Start::Cleanup);
    if (series.points().size() < minimumDays)
        return forecast;

    forecast.m_outcome = Outcome::NoDecline;
    const FreeSeries::Points &points = series.points();
    if (series.cleanups().size() >= 2) {
        forecast.m_pattern = sawtoothPattern(series);
        forecast.m_cleanups = int(series.cleanups().size());
    } else {
        forecast.m_pattern = trendPattern(series, forecast.m_curved, forecast.m_hinted);
    }
    forecast.m_firstDay = pickedDay.addDays(points.front().day);
    forecast.m_start = series.start();
    if (fillsInSteps(series))
        forecast.m_steps = stepsOf(series);
    forecast.m_capacityChangeDay = pickedDay.addDays(series.capacityChangeDay());
    forecast.m_spikes = series.spikes();
    forecast.judge();
    return forecast;
}

QList<Forecast> Forecast::computeEach(const QList<DriveDays> &series, const QDate &pickedDay)
{
    std::vector<std::optional<Forecast>> results(size_t(series.size()));
    QThreadPool pool;
    const qsizetype chunks = std::max(1, pool.maxThreadCount()) * 4;
    const qsizetype perChunk = (series.size() + chunks - 1) / chunks;
    for (qsizetype from = 0; from < series.size(); from += perChunk) {
        const qsizetype to = std::min(series.size(), from + perChunk);
        pool.start([&series, &results, &pickedDay, from, to] {
            for (qsizetype i = from; i < to; ++i)
                results[size_t(i)] = compute(series[i], pickedDay);
        });
    }
    pool.waitForDone();
    QList<Forecast> forecasts;
    forecasts.reserve(series.size());
    for (std::optional<Forecast> &result : results)
        forecasts.append(std::move(*result));
    return forecasts;
}

Forecast::Kept Forecast::kept() const
{
    return Kept{m_outcome, m_pickedDay, m_firstDay, m_start, m_cleanups, m_spikes, m_daysLeft, m_earlyDaysLeft,
                m_lateDaysLeft, slopePerDay(), m_steepest, m_flattest, m_curved, m_beyondHorizon, m_steps,
                m_capacityChangeDay};
}

// The slope alone stands for the pattern: a line without cleanups has the kept long-run rate.
Forecast Forecast::fromKept(const Kept &kept)
{
    Forecast forecast(kept.outcome, kept.pickedDay);
    forecast.m_firstDay = kept.firstDay;
    forecast.m_start = kept.start;
    forecast.m_cleanups = kept.cleanups;
    forecast.m_spikes = kept.spikes;
    forecast.m_daysLeft = kept.daysLeft;
    forecast.m_earlyDaysLeft = kept.earlyDaysLeft;
    forecast.m_lateDaysLeft = kept.lateDaysLeft;
    forecast.m_pattern.values.rate = kept.slopePerDay;
    forecast.m_steepest = kept.steepestSlope;
    forecast.m_flattest = kept.flattestSlope;
    forecast.m_curved = kept.curved;
    forecast.m_beyondHorizon = kept.beyondHorizon;
    forecast.m_steps = kept.steps;
    forecast.m_capacityChangeDay = kept.capacityChangeDay;
    return forecast;
}

// The most likely day from the estimated pattern, the range's days from the pattern shifted by the
// confidence quantile of the day's spread.
void Forecast::judge()
{
    const double z = confidenceZ * spreadFactor();
    const FillPattern::Values steepest = m_pattern.shiftedBy(-confidenceZ * earlySpreadFactor());
    const FillPattern::Values flattest = m_pattern.shiftedBy(z);
    m_steepest = std::min(m_pattern.netRate(steepest), slopePerDay());
    m_flattest = std::max(m_pattern.netRate(flattest), slopePerDay());
    m_daysLeft = m_pattern.daysToFull(m_pattern.values, foreseeableDays());
    m_beyondHorizon = !m_daysLeft && m_pattern.daysToFull(m_pattern.values, horizonDays);
    if (!m_daysLeft) {
        m_steepest = m_flattest = slopePerDay();
        return;
    }
    m_outcome = Outcome::FullOn;
    // The day d holds the moments after d - 1 up to d: the bounds' moments to the nearest whole day, so that
    // the range of days holds the day as often as the range of moments holds the moment.
    const double early = m_pattern.emptyMoment(steepest, horizonDays).value_or(*m_daysLeft);
    m_earlyDaysLeft = std::min(*m_daysLeft, int(std::ceil(early)));
    if (m_hinted) {
        const FillPattern::Values faster = m_hinted->shiftedBy(-confidenceZ);
        if (const std::optional<double> moment = m_hinted->emptyMoment(faster, horizonDays))
            m_earlyDaysLeft = std::min(*m_earlyDaysLeft, int(std::ceil(*moment)));
    }
    if (const std::optional<double> late = m_pattern.emptyMoment(flattest, foreseeableDays()))
        m_lateDaysLeft = std::max(*m_daysLeft, int(std::lround(*late)));
    if (rotates() && m_lateDaysLeft)
        spanCycle();
}

// Within a rotation's cycle the day the space runs out hangs on where in the cycle the filling crosses
// zero: the range spans at least the days of one cycle, widened on both sides alike.
void Forecast::spanCycle()
{
    const int cycle = int(std::ceil(m_pattern.period)) - 1;
    const int lack = cycle - (*m_lateDaysLeft - *m_earlyDaysLeft);
    if (lack <= 0)
        return;
    m_earlyDaysLeft = std::max(0, *m_earlyDaysLeft - lack / 2);
    m_lateDaysLeft = *m_earlyDaysLeft + cycle;
}

// A sawtooth of short cycles without steps, such as a weekly log rotation.
bool Forecast::rotates() const
{
    return m_cleanups >= 2 && !m_steps && m_pattern.period <= rotationDays;
}

// The standard errors rest on the pattern being right; where it is only near the truth (a parabola for a
// growth that speeds up in its own way, two weeks' line after a change of pace, a line through steps) the
// day is wider spread than they tell. These factors widen those ranges to 90 %, measured on a generated
// corpus apart from the one bench/forecast_accuracy reports on.
double Forecast::spreadFactor() const
{
    if (m_curved)
        return curveSpreadFactor;
    if (m_steps && m_cleanups)
        return stepsSpreadFactor;
    if (m_start == Start::PaceChange)
        return recentSpreadFactor;
    if (m_cleanups >= 2)
        return rotates() ? rotationSpreadFactor : purgeSpreadFactor;
    return 1.0;
}

double Forecast::earlySpreadFactor() const
{
    return m_curved ? curveEarlySpreadFactor : spreadFactor();
}

int Forecast::basisDays() const
{
    return m_firstDay.isValid() ? int(m_firstDay.daysTo(m_pickedDay)) + 1 : 0;
}

int Forecast::foreseeableDays() const
{
    return std::min(horizonDays, foreseeableTimes * basisDays());
}

QDate Forecast::dayAfter(const std::optional<int> &days) const
{
    return days ? m_pickedDay.addDays(*days) : QDate();
}

double Forecast::freeAt(const QDate &day) const
{
    return m_pattern.freeAt(m_pattern.values, double(m_pickedDay.daysTo(day)));
}

std::optional<double> Forecast::trendMbPerDay() const
{
    if (m_outcome == Outcome::NoDecline || m_outcome == Outcome::FullOn)
        return slopePerDay();
    return std::nullopt;
}

QString Forecast::text(const QLocale &locale) const
{
    switch (m_outcome) {
    case Outcome::TooFewRecordings:
        return QStringLiteral("zu wenige Messungen");
    case Outcome::NoDecline:
        return m_beyondHorizon ? QStringLiteral("nicht absehbar") : QStringLiteral("kein Rückgang");
    case Outcome::AlreadyFull:
        return QStringLiteral("bereits voll");
    case Outcome::FullOn:
        break;
    }
    const int early = earlyDaysLeft();
    const QString earlyDate = tools::shortDateText(earlyDay());
    if (!m_lateDaysLeft)
        return QStringLiteral("voll frühestens am %1 (%2)").arg(earlyDate, daysText(locale, early));
    const int late = *m_lateDaysLeft;
    if (early == late)
        return QStringLiteral("voraussichtlich voll am %1 (%2)").arg(earlyDate, daysText(locale, early));
    const QString from = early == 0 ? QStringLiteral("heute bis in") : QStringLiteral("in %1 bis").arg(locale.toString(early));
    return QStringLiteral("voraussichtlich voll zwischen %1 und %2 (%3 %4 Tagen)")
        .arg(earlyDate, tools::shortDateText(lateDay()), from, locale.toString(late));
}

QString Forecast::basisText(const QLocale &locale) const
{
    if (m_outcome != Outcome::FullOn && m_outcome != Outcome::NoDecline)
        return {};
    QStringList parts;
    parts << QStringLiteral("Trend über %1")
                 .arg(countText(locale, basisDays(), QStringLiteral("Tag"), QStringLiteral("Tage")));
    if (m_curved)
        parts << QStringLiteral("Zunahme beschleunigt sich");
    if (m_cleanups) {
        parts << countText(locale, m_cleanups, QStringLiteral("Bereinigung"), QStringLiteral("Bereinigungen"))
                     + QStringLiteral(" herausgerechnet");
    }
    if (m_spikes)
        parts << countText(locale, m_spikes, QStringLiteral("Ausreißer"), QStringLiteral("Ausreißer"))
                     + QStringLiteral(" übergangen");
    if (m_steps)
        parts << stepsText(locale, *m_steps);
    const QString since = tools::shortDateText(m_firstDay);
    switch (m_start) {
    case Start::Enlarged:
        parts << QStringLiteral("seit der Vergrößerung am %1").arg(since);
        break;
    case Start::Reduced:
        parts << QStringLiteral("seit der Verkleinerung am %1").arg(since);
        break;
    case Start::Cleanup:
        parts << QStringLiteral("seit der Bereinigung am %1").arg(since);
        break;
    case Start::PaceChange:
        parts << QStringLiteral("seit dem Wechsel des Tempos");
        break;
    case Start::AcrossEnlargement:
        parts << QStringLiteral("über die Vergrößerung am %1 hinweg").arg(tools::shortDateText(m_capacityChangeDay));
        break;
    case Start::AcrossReduction:
        parts << QStringLiteral("über die Verkleinerung am %1 hinweg").arg(tools::shortDateText(m_capacityChangeDay));
        break;
    case Start::Window:
        break;
    }
    return parts.join(QStringLiteral(", "));
}

QString Forecast::toolTip(const QLocale &locale) const
{
    const QString basis = basisText(locale);
    const QString text = QStringLiteral("Prognose: ") + this->text(locale);
    return basis.isEmpty() ? text : text + QLatin1Char('\n') + basis;
}

QString Forecast::fullOnText() const
{
    if (m_outcome == Outcome::FullOn)
        return tools::shortDateText(fullDay());
    return text(QLocale::c());
}

QString Forecast::trendText(const QLocale &locale) const
{
    const std::optional<double> trend = trendMbPerDay();
    if (!trend)
        return {};
    const QString number = locale.toString(*trend, 'f', 1);
    return (*trend > 0.0 ? locale.positiveSign() % number : number) % QStringLiteral(" MB/Tag");
}
