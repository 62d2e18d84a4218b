#include "forecast.h"

#include "freeseries.h"
#include "robuststats.h"
#include "tools.h"

#include <QStringBuilder>
#include <QStringList>
#include <algorithm>
#include <cmath>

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

QString countText(const QLocale &locale, int count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(locale.toString(count), count == 1 ? one : many);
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
        if (const std::optional<size_t> recent = paceChange(points, series.levelSpread()))
            series.startAt(*recent, FreeSeries::Start::PaceChange);
        forecast.m_pattern = linePattern(fitLine(points.data(), points.data() + points.size()));
    }
    forecast.m_firstDay = pickedDay.addDays(points.front().day);
    forecast.m_start = series.start();
    forecast.m_spikes = series.spikes();
    forecast.judge();
    return forecast;
}

Forecast::Kept Forecast::kept() const
{
    return Kept{m_outcome, m_pickedDay, m_firstDay, m_start, m_cleanups, m_spikes, m_daysLeft, m_earlyDaysLeft,
                m_lateDaysLeft, slopePerDay(), m_steepest, m_flattest};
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
    return forecast;
}

// The most likely day from the estimated pattern, the range's days from the pattern shifted by the
// confidence quantile of the day's spread.
void Forecast::judge()
{
    const FillPattern::Values steepest = m_pattern.shiftedBy(-confidenceZ);
    const FillPattern::Values flattest = m_pattern.shiftedBy(confidenceZ);
    m_steepest = std::min(m_pattern.netRate(steepest), slopePerDay());
    m_flattest = std::max(m_pattern.netRate(flattest), slopePerDay());
    m_daysLeft = m_pattern.daysToFull(m_pattern.values, horizonDays);
    if (!m_daysLeft) {
        m_steepest = m_flattest = slopePerDay();
        return;
    }
    m_outcome = Outcome::FullOn;
    // The day d holds the moments after d - 1 up to d: the bounds' moments to the nearest whole day, so that
    // the range of days holds the day as often as the range of moments holds the moment.
    const double early = m_pattern.emptyMoment(steepest, horizonDays).value_or(*m_daysLeft);
    m_earlyDaysLeft = std::min(*m_daysLeft, int(std::ceil(early)));
    if (const std::optional<double> late = m_pattern.emptyMoment(flattest, horizonDays))
        m_lateDaysLeft = std::max(*m_daysLeft, int(std::lround(*late)));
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
        return QStringLiteral("kein Rückgang");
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
    parts << QStringLiteral("Trend über %1").arg(countText(locale, int(m_firstDay.daysTo(m_pickedDay)) + 1,
                                                           QStringLiteral("Tag"), QStringLiteral("Tage")));
    if (m_cleanups) {
        parts << countText(locale, m_cleanups, QStringLiteral("Bereinigung"), QStringLiteral("Bereinigungen"))
                     + QStringLiteral(" herausgerechnet");
    }
    if (m_spikes)
        parts << countText(locale, m_spikes, QStringLiteral("Ausreißer"), QStringLiteral("Ausreißer"))
                     + QStringLiteral(" übergangen");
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
