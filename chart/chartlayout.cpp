/*
 * Turns a ChartInput into the pixel geometry of one drive's chart: the span of days, the value
 * axis, the plot rectangle, and the polylines, band, marks, notes and legend placed in it. The
 * constructor's order matters, because x, y and xAfter depend on first, last, plot, bottomMb and
 * topMb. chooseDays and the axes must therefore come before any layOut step, and the legend comes
 * last because it looks at what those steps produced. dayAt and nearestDay map a horizontal pixel
 * back to a day and to an index into shownDays. Labels are German text with German number
 * formatting.
 */
#include "chartlayout.h"

#include "freeseries.h"
#include "timeaxis.h"
#include "valueaxis.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Built once, on the first call; used for German digit grouping and decimal commas in labels.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// Only these two outcomes draw a forecast line; any other outcome, such as TooFewRecordings, draws
// none.
bool hasLine(const std::optional<Forecast> &forecast)
{
    return forecast
           && (forecast->outcome() == Forecast::Outcome::FullOn || forecast->outcome() == Forecast::Outcome::NoDecline);
}

bool isFalling(const std::optional<Forecast> &forecast)
{
    return forecast && forecast->outcome() == Forecast::Outcome::FullOn;
}

// A day counts as recorded when it has either value; a day with neither is treated as a gap.
bool isRecorded(const DriveDay &day)
{
    return day.freeMb || day.capacityMb;
}

// The day the forecast's part of the chart reaches to: past the range's late day, or past the likely day
// by as much again where the range is open; at most twice as far ahead as the recorded part reaches back, so
// that a far-off day does not squeeze the recordings into less than a third of the width.
QDate forecastEnd(const Forecast &forecast, const QDate &first)
{
    // Example, with picked day D, a late day of D+40 and first 100 days before D: end becomes D+40
    // plus max(2, 4) days, so D+44. With an open range and a full day of D+20, end is D+20+20 =
    // D+40, then D+44. If first were only 10 days before D, the cap max(30, 20) would cut end to
    // D+30.
    const QDate start = forecast.pickedDay();
    QDate end = start.addDays(30);
    if (forecast.outcome() == Forecast::Outcome::FullOn) {
        end = forecast.lateDay().isValid() ? forecast.lateDay()
                                           : forecast.fullDay().addDays(std::max<qint64>(7, start.daysTo(forecast.fullDay())));
        end = end.addDays(std::max<qint64>(2, start.daysTo(end) / 10));
    }
    const qint64 most = std::max<qint64>(30, 2 * first.daysTo(start));
    return std::min(end, start.addDays(most));
}

std::optional<qint64> lastCapacity(const DriveDays &days)
{
    // Searches from the newest day backwards; zero and missing capacities are skipped, and nullopt
    // is returned when none is positive.
    for (auto day = days.crbegin(); day != days.crend(); ++day) {
        if (day->capacityMb && *day->capacityMb > 0)
            return *day->capacityMb;
    }
    return std::nullopt;
}

QString daysText(qint64 days)
{
    return days == 1 ? QStringLiteral("1 Tag") : german().toString(days) + QStringLiteral(" Tage");
}

// What a forecast of too few recordings still needs.
QString missingText(const DriveDays &days, const Forecast &forecast)
{
    // The window ends on the picked day and is shortWindowDays long including it; only days with a
    // free value inside it are counted.
    const QDate from = forecast.pickedDay().addDays(1 - Forecast::shortWindowDays);
    const qint64 count = std::count_if(days.cbegin(), days.cend(), [&](const DriveDay &day) {
        return day.freeMb && day.day >= from && day.day <= forecast.pickedDay();
    });
    const QString recorded = count == 1 ? QStringLiteral("1 Messung") : german().toString(count) + QStringLiteral(" Messungen");
    // The max keeps the text at "1 Tag" or more, even if count already reaches minimumDays.
    return recorded + QStringLiteral(" – die Prognose braucht noch ") + daysText(std::max<qint64>(1, Forecast::minimumDays - count));
}

// The days of the recordings the forecast took for cleanups and left out of its line.
QList<QDate> cleanupDays(const DriveDays &days, const Forecast &forecast)
{
    // No cleanups means there is no need to rebuild the series.
    if (forecast.cleanups() == 0)
        return {};
    // The series is rebuilt with the forecast's picked day and window so that its cleanup
    // positions refer to the same points; each point's day is an offset that is added to the
    // picked day.
    const FreeSeries shorter(days, forecast.pickedDay(), Forecast::shortWindowDays);
    const FreeSeries series = forecast.wantsLongWindow()
                                  ? FreeSeries(days, forecast.pickedDay(), Forecast::windowDays, shorter)
                                  : shorter;
    QList<QDate> cleanups;
    for (const size_t position : series.cleanups())
        cleanups.append(forecast.pickedDay().addDays(series.points()[qsizetype(position)].day));
    return cleanups;
}

} // namespace

// The free space of the limits on a drive of capacity MB, with their labels.
QList<ChartLayout::LimitLine> ChartLayout::limitLines(const QList<ChartLimit> &limits, std::optional<qint64> capacity)
{
    // Each limit gives up to two lines: a share of the capacity, only when the capacity is known
    // and positive, and its megabytes when these are given. Example: a capacity of 500000 and a
    // critical limit of 10 % gives a line at 50000 labelled "Kritisch 10 %".
    QList<LimitLine> lines;
    for (const ChartLimit &limit : limits) {
        const QString name = limit.critical ? QStringLiteral("Kritisch") : QStringLiteral("Warnung");
        if (capacity && *capacity > 0)
            lines.append({double(*capacity) * limit.percent / 100.0,
                          name + QLatin1Char(' ') + german().toString(limit.percent, 'g', 4) + QStringLiteral(" %"),
                          limit.critical});
        if (limit.megabytes)
            lines.append({double(*limit.megabytes), name + QLatin1Char(' ') + german().toString(*limit.megabytes)
                                                        + QStringLiteral(" MB"), limit.critical});
    }
    return lines;
}

ChartLayout::ChartLayout(const ChartInput &input, const QSizeF &area, const QFont &font) : size(area)
{
    const QFontMetricsF metrics(font);
    chooseDays(input);
    const QList<LimitLine> lines = limitLines(input.limits, lastCapacity(input.days));
    const auto [low, high] = valueSpan(input, lines);

    // Margins: the legend on top, the time labels below, the value labels to the left.
    const double lineHeight = metrics.height();
    // The top margin is a full line plus 6 with a legend, otherwise half a line plus 2; the bottom
    // keeps a line plus 6 for the time labels.
    const double top = input.legend ? lineHeight + 6.0 : lineHeight / 2 + 2.0;
    const double plotHeight = std::max(1.0, size.height() - top - lineHeight - 6.0);
    const ValueAxis values(low, high, plotHeight, lineHeight * 2.5);
    // y() maps between the axis's bottom and top, not between low and high.
    bottomMb = values.bottom();
    topMb = values.top();
    unit = values.unit();
    // The left margin depends on the widest value label, so the value axis must exist before the
    // plot rectangle; the time axis in turn needs the plot's width.
    const double left = values.labelWidth(metrics) + 6.0;
    plot = QRectF(left, top, std::max(1.0, size.width() - left - 8.0), plotHeight);
    for (const ValueAxis::Tick &tick : values.ticks())
        valueTicks.append({y(tick.megabytes), tick.label});
    const TimeAxis time(first, last, plot.width(), metrics);
    for (const TimeAxis::Tick &tick : time.ticks())
        timeTicks.append({x(tick.day), tick.label});

    layOutRuns();
    layOutForecast(input);
    for (const LimitLine &line : lines)
        thresholds.append({y(line.megabytes), line.label, line.critical});
    layOutMarks(input);
    layOutNotes(input);
    if (input.legend)
        layOutLegend(metrics);
}

// The span of days, and the recorded days in it.
void ChartLayout::chooseDays(const ChartInput &input)
{
    const auto firstRecorded = std::find_if(input.days.cbegin(), input.days.cend(), isRecorded);
    // With no from day and no recorded day, the span is the 30 days ending on the reference day.
    first = input.from.isValid() ? input.from
            : firstRecorded != input.days.cend() ? std::min(firstRecorded->day, input.referenceDay)
                                                 : input.referenceDay.addDays(-29);
    last = input.referenceDay;
    if (input.to.isValid())
        last = input.to;
    else if (hasLine(input.forecast))
        last = std::max(last, forecastEnd(*input.forecast, first));
    // This keeps first.daysTo(last) at least 1, which xAfter and dayAt divide by.
    if (last <= first)
        last = first.addDays(1);
    for (const DriveDay &day : input.days) {
        // Days after the reference day are never shown. shownDays keeps the input's ascending
        // order, and nearestDay's binary search relies on that order.
        if (day.day >= first && day.day <= last && day.day <= input.referenceDay && isRecorded(day))
            shownDays.append(day);
    }
}

// The values that must fit: free space, forecast and band, thresholds; the capacity where asked for. From 0
// where the lowest is less than half the highest.
std::pair<double, double> ChartLayout::valueSpan(const ChartInput &input, const QList<LimitLine> &lines) const
{
    // Starting inverted lets the first value set both ends; when nothing fits, low > high, and
    // both ends are reset to 0.
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    const auto fit = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    for (const DriveDay &day : shownDays) {
        if (day.freeMb)
            fit(double(*day.freeMb));
        if (input.withCapacity && day.capacityMb)
            fit(double(*day.capacityMb));
    }
    if (hasLine(input.forecast) && input.forecast->pickedDay() <= last) {
        fit(std::max(0.0, input.forecast->freeAt(input.forecast->pickedDay())));
        // A falling forecast reaches 0 inside the chart, so 0 must fit; otherwise its value on the
        // last day must fit.
        fit(isFalling(input.forecast) ? 0.0 : std::max(0.0, input.forecast->freeAt(last)));
    }
    for (const LimitLine &line : lines)
        fit(line.megabytes);
    if (low > high)
        low = high = 0.0;
    // Example: low 30 and high 100 gives 30 < 50, so the axis starts at 0; low 60 stays. Using min
    // keeps a negative low.
    if (input.withCapacity || input.fromZero || low < high * 0.5)
        low = std::min(low, 0.0);
    return {low, high};
}

// Runs of consecutive recorded days; a day without a free space ends the free space's run only.
void ChartLayout::layOutRuns()
{
    QPolygonF freeRun;
    QPolygonF capacityRun;
    const auto closeFree = [&] {
        // A one-point free run becomes a lone point, so it is still drawn; a one-point capacity
        // run is dropped.
        if (freeRun.size() == 1)
            lonePoints.append(freeRun.first());
        else if (freeRun.size() > 1)
            freeRuns.append(freeRun);
        freeRun.clear();
    };
    const auto closeCapacity = [&] {
        if (capacityRun.size() > 1)
            capacityRuns.append(capacityRun);
        capacityRun.clear();
    };
    QDate previous;
    for (const DriveDay &day : std::as_const(shownDays)) {
        // A gap of more than one day ends both runs, so no line bridges days that were not
        // recorded.
        if (previous.isValid() && previous.daysTo(day.day) > 1) {
            closeFree();
            closeCapacity();
        }
        if (day.freeMb)
            freeRun.append(QPointF(x(day.day), y(double(*day.freeMb))));
        else
            closeFree();
        if (day.capacityMb)
            capacityRun.append(QPointF(x(day.day), y(double(*day.capacityMb))));
        else
            closeCapacity();
        previous = day.day;
    }
    closeFree();
    closeCapacity();
}

void ChartLayout::layOutForecast(const ChartInput &input)
{
    if (!hasLine(input.forecast))
        return;
    const Forecast &forecast = *input.forecast;
    const QDate start = forecast.pickedDay();
    if (start > last)
        return;
    const double startFree = std::max(0.0, forecast.freeAt(start));
    const bool falling = forecast.outcome() == Forecast::Outcome::FullOn;
    // A falling line stops at the full day, or at the chart's edge if the full day lies beyond it.
    const QDate end = falling ? std::min(last, forecast.fullDay()) : last;
    // One point a pixel at most: the pattern's cleanups make a sawtooth.
    const qint64 span = start.daysTo(end);
    // Example: 365 days over 120 px gives a step of 3 days, while 30 days over 600 px gives 1. The
    // loop stops before end, which is appended on its own.
    const qint64 step = std::max<qint64>(1, qint64(double(span) / std::max(1.0, x(end) - x(start))));
    for (qint64 day = 0; day < span; day += step)
        forecastLine.append(QPointF(x(start.addDays(day)), y(std::max(0.0, forecast.freeAt(start.addDays(day))))));
    // On the full day itself, the line ends exactly at 0.
    forecastLine.append(QPointF(x(end), y(falling && end == forecast.fullDay() ? 0.0 : std::max(0.0, forecast.freeAt(end)))));
    if (!falling)
        return;

    // The range: straight falls from the start to zero on the early and on the late day; an open late
    // bound keeps its flattest slope.
    const double toEdge = double(start.daysTo(last));
    QPolygonF late{QPointF(x(start), y(startFree))};
    // If the late bound lies within the span, the late edge falls to 0 at a fractional day through
    // xAfter. Otherwise it is cut at the edge: with a start value of 1000, 200 late days and 50
    // days to the edge, it ends at 750. Without a positive late count, flattestSlope is added per
    // day instead.
    if (forecast.lateDaysLeft() && *forecast.lateDaysLeft() <= toEdge) {
        late.append(QPointF(xAfter(double(first.daysTo(start) + *forecast.lateDaysLeft())), y(0.0)));
    } else {
        const double lateDays = forecast.lateDaysLeft() ? double(*forecast.lateDaysLeft()) : 0.0;
        const double atEdge = lateDays > 0.0 ? startFree * (1.0 - toEdge / lateDays)
                                             : startFree + forecast.flattestSlope() * toEdge;
        late.append(QPointF(x(last), y(std::max(0.0, atEdge))));
    }
    // Example: with 20 early days and 50 to the edge, the early edge reaches 0 twenty days in;
    // with 80 early days it stops at the edge at 0.375 of the start value.
    const double earlyDays = std::min(double(forecast.earlyDaysLeft()), toEdge);
    const double earlyFree = forecast.earlyDaysLeft() > 0 ? startFree * (1.0 - earlyDays / forecast.earlyDaysLeft()) : 0.0;
    QPolygonF early{QPointF(x(start), y(startFree)), QPointF(xAfter(double(first.daysTo(start)) + earlyDays), y(earlyFree))};
    // When the late edge ends further right, the early edge runs along 0 to meet it, so the band
    // closes along the bottom.
    if (late.last().x() > early.last().x())
        early.append(QPointF(late.last().x(), y(0.0)));
    // The band goes forward along the late edge and back along the early edge, forming one closed
    // polygon.
    band = late;
    for (auto point = early.crbegin(); point != early.crend(); ++point)
        band.append(*point);
}

void ChartLayout::layOutMarks(const ChartInput &input)
{
    std::optional<qint64> capacity;
    // A mark is made wherever a capacity differs from the previous capacity among the shown days;
    // days without a capacity neither mark nor reset.
    for (const DriveDay &day : std::as_const(shownDays)) {
        if (!day.capacityMb)
            continue;
        if (capacity && *capacity != *day.capacityMb)
            marks.append({Mark::Kind::CapacityChange, day.day, QPointF(x(day.day), plot.top()),
                          QStringLiteral("%1: Kapazität %2 → %3")
                              .arg(TimeAxis::dayText(day.day), ValueAxis::text(double(*capacity)),
                                   ValueAxis::text(double(*day.capacityMb)))});
        capacity = *day.capacityMb;
    }
    if (!hasLine(input.forecast))
        return;
    const QString basis = input.forecast->basisText(german());
    for (const QDate &cleanup : cleanupDays(input.days, *input.forecast)) {
        const auto day = std::find_if(shownDays.cbegin(), shownDays.cend(), [&](const DriveDay &d) { return d.day == cleanup; });
        // Cleanups are marked only on shown days that have a free value, and they sit on that
        // value.
        if (day == shownDays.cend() || !day->freeMb)
            continue;
        marks.append({Mark::Kind::Cleanup, cleanup, QPointF(x(cleanup), y(double(*day->freeMb))),
                      QStringLiteral("%1: Bereinigung, von der Prognose herausgerechnet\n%2")
                          .arg(TimeAxis::dayText(cleanup), basis)});
    }
}

void ChartLayout::layOutNotes(const ChartInput &input)
{
    // referenceX stays empty when the reference day is outside the span, and then the legend
    // leaves out "Stichtag".
    if (input.referenceDay >= first && input.referenceDay <= last)
        referenceX = x(input.referenceDay);
    // With no recorded day at all, only this message is set. The too-few message below can be set
    // even when days are shown.
    if (std::none_of(input.days.cbegin(), input.days.cend(), isRecorded)) {
        message = QStringLiteral("keine Messungen");
        return;
    }
    if (input.forecast && input.forecast->outcome() == Forecast::Outcome::TooFewRecordings)
        message = missingText(input.days, *input.forecast);
    if (shownDays.isEmpty())
        return;
    const QDate lastRecorded = shownDays.last().day;
    const qint64 silent = lastRecorded.daysTo(input.referenceDay);
    // Example: last recorded on the 1st and reference day on the 4th gives 3, so the shaded
    // stretch reads "(3 Tage)"; a one-day gap is not flagged.
    if (silent > 1) {
        stopped = QRectF(QPointF(x(lastRecorded), plot.top()), QPointF(x(input.referenceDay), plot.bottom()));
        stoppedText = QStringLiteral("keine Messungen seit %1 (%2)").arg(TimeAxis::dayText(lastRecorded), daysText(silent));
    }
}

void ChartLayout::layOutLegend(const QFontMetricsF &metrics)
{
    QList<std::pair<LegendEntry::Kind, QString>> entries;
    if (!freeRuns.isEmpty() || !lonePoints.isEmpty())
        entries.append({LegendEntry::Kind::Free, QStringLiteral("Frei")});
    const bool capacityShown = std::any_of(capacityRuns.cbegin(), capacityRuns.cend(), [this](const QPolygonF &run) {
        // Capacity counts as shown only if some point lies at or below the plot's top, with half a
        // pixel of tolerance; points above the top lie outside the axis.
        return std::any_of(run.cbegin(), run.cend(), [this](const QPointF &point) { return point.y() >= plot.top() - 0.5; });
    });
    if (capacityShown)
        entries.append({LegendEntry::Kind::Capacity, QStringLiteral("Kapazität")});
    if (!forecastLine.isEmpty())
        entries.append({LegendEntry::Kind::Forecast, QStringLiteral("Prognose")});
    if (!band.isEmpty())
        entries.append({LegendEntry::Kind::Band, QStringLiteral("Bereich (90 %)")});
    for (const bool critical : {false, true}) {
        if (std::any_of(thresholds.cbegin(), thresholds.cend(), [critical](const Threshold &t) { return t.critical == critical; }))
            entries.append({critical ? LegendEntry::Kind::Critical : LegendEntry::Kind::Warning,
                            critical ? QStringLiteral("Kritisch") : QStringLiteral("Warnung")});
    }
    if (referenceX)
        entries.append({LegendEntry::Kind::ReferenceDay, QStringLiteral("Stichtag")});
    const double swatch = metrics.height() * 0.9;
    double left = plot.left();
    for (const auto &[kind, text] : entries) {
        const double width = swatch + 4.0 + metrics.horizontalAdvance(text);
        // Entries are laid out in a fixed order; the first one that does not fit ends the legend,
        // and all later entries are dropped.
        if (left + width > size.width())
            break;
        legend.append({kind, text, QRectF(left, 3.0 + (metrics.height() - swatch) / 2, swatch, swatch),
                       QPointF(left + swatch + 4.0, 3.0 + metrics.ascent())});
        // Entries are separated by a gap one swatch wide.
        left += width + swatch;
    }
}

double ChartLayout::xAfter(double days) const
{
    // Takes fractional days, so the forecast band can end between days.
    return plot.left() + plot.width() * days / double(first.daysTo(last));
}

double ChartLayout::x(const QDate &day) const
{
    return xAfter(double(first.daysTo(day)));
}

double ChartLayout::y(double megabytes) const
{
    // bottomMb maps to the plot's bottom and topMb to its top, with values in between linear.
    return plot.bottom() - plot.height() * (megabytes - bottomMb) / (topMb - bottomMb);
}

QDate ChartLayout::dayAt(double at) const
{
    // The inverse of x, rounded to the nearest day and clamped to the span. Example: with the plot
    // from 50 to 350 and a 30-day span, 200 gives day 15.
    const double days = (at - plot.left()) / plot.width() * double(first.daysTo(last));
    return first.addDays(std::clamp<qint64>(qint64(std::lround(days)), 0, first.daysTo(last)));
}

std::optional<qsizetype> ChartLayout::nearestDay(double at) const
{
    if (shownDays.isEmpty())
        return std::nullopt;
    const QDate day = dayAt(at);
    // This finds the first shown day on or after the wanted day. Past the end, the last day is
    // taken; on an exact hit or at the start, that day is taken. Otherwise the closer neighbour
    // wins, and a tie goes to the earlier: for the 4th between the 3rd and the 6th, the 3rd is
    // picked.
    const auto after = std::lower_bound(shownDays.cbegin(), shownDays.cend(), day,
                                        [](const DriveDay &d, const QDate &wanted) { return d.day < wanted; });
    if (after == shownDays.cend())
        return shownDays.size() - 1;
    if (after == shownDays.cbegin() || after->day == day)
        return after - shownDays.cbegin();
    const auto before = after - 1;
    return before->day.daysTo(day) <= day.daysTo(after->day) ? before - shownDays.cbegin() : after - shownDays.cbegin();
}
