/*
 * Chooses the time axis's ticks by trying steps from one day up to a hundred years and keeping the
 * first whose labels fit side by side in the given width. A step is first judged roughly by the
 * label of the first day alone; only steps that pass are laid out and measured with every label.
 * firstOnOrAfter aligns the first tick to the step's period and next advances by it. label gives
 * each unit's text and dayText the full date for tooltips.
 */
#include "timeaxis.h"

#include <QFontMetricsF>
#include <algorithm>

namespace {

// Indexed by dayOfWeek() - 1 and month() - 1, since QDate counts from 1 with Monday as day 1.
const char *const weekdays[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
const char *const months[] = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// The first day on or after day that starts a unit's period counted in steps from year 0.
QDate firstOnOrAfter(const QDate &day, TimeAxis::Unit unit, int count)
{
    switch (unit) {
    case TimeAxis::Unit::Day:
        return day;
    case TimeAxis::Unit::Week:
        // Moves to the next Monday, or stays on a Monday: a Monday (1) adds 0, a Sunday (7) adds
        // 1, a Wednesday (3) adds 5.
        return day.addDays((8 - day.dayOfWeek()) % 7);
    case TimeAxis::Unit::Month: {
        // A period starts on the 1st; a later day moves to the next month, then on to the first
        // month counted in steps of count from January: with 3 that is January, April, July or
        // October, with 6 January or July.
        QDate start(day.year(), day.month(), 1);
        if (start < day)
            start = start.addMonths(1);
        while ((start.month() - 1) % count != 0)
            start = start.addMonths(1);
        return start;
    }
    case TimeAxis::Unit::Year: {
        // With a count of 5 the ticks fall on 2025, 2030 and so on.
        QDate start(day.year(), 1, 1);
        if (start < day)
            start = start.addYears(1);
        while (start.year() % count != 0)
            start = start.addYears(1);
        return start;
    }
    }
    return day;
}

QDate next(const QDate &day, TimeAxis::Unit unit, int count)
{
    switch (unit) {
    case TimeAxis::Unit::Day:
        return day.addDays(count);
    case TimeAxis::Unit::Week:
        return day.addDays(7 * count);
    case TimeAxis::Unit::Month:
        return day.addMonths(count);
    case TimeAxis::Unit::Year:
        return day.addYears(count);
    }
    return day;
}

} // namespace

TimeAxis::TimeAxis(const QDate &first, const QDate &last, double width, const QFontMetricsF &metrics)
{
    static const Step steps[] = {{Unit::Day, 1},   {Unit::Day, 2},    {Unit::Week, 1},   {Unit::Week, 2},
                                 {Unit::Month, 1}, {Unit::Month, 3},  {Unit::Month, 6},  {Unit::Year, 1},
                                 {Unit::Year, 2},  {Unit::Year, 5},   {Unit::Year, 10},  {Unit::Year, 20},
                                 {Unit::Year, 50}, {Unit::Year, 100}};
    // At least one day, so first equal to last does not divide by zero.
    const double span = std::max<qint64>(1, first.daysTo(last));
    const double gap = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const Step &step : steps) {
        // m_unit is set before any test, so it is the unit of whichever step ends the loop; if
        // none fits, the last step (100 years) stays with its ticks.
        m_unit = step.unit;
        // Far too many ticks for the width, judged by one label: not worth laying out.
        const double distance = width * double(std::max<qint64>(1, first.daysTo(next(first, step.unit, step.count)))) / span;
        // Year steps are never skipped here, so the coarsest steps are always laid out and
        // measured.
        if (distance < metrics.horizontalAdvance(label(first, step.unit)) * 0.8 && step.unit != Unit::Year)
            continue;
        m_ticks = ticksOf(first, last, step);
        // With fewer than two ticks there is no distance to compare, so this step is kept.
        if (m_ticks.size() < 2)
            break;
        // Each tick's label, with a gap of an "M", must fit into the distance to the next one.
        const double tickDistance = width * double(m_ticks[0].day.daysTo(m_ticks[1].day)) / span;
        double widest = 0.0;
        for (const Tick &tick : std::as_const(m_ticks))
            widest = std::max(widest, metrics.horizontalAdvance(tick.label));
        if (widest + gap <= tickDistance)
            break;
    }
}

QList<TimeAxis::Tick> TimeAxis::ticksOf(const QDate &first, const QDate &last, Step step)
{
    QList<Tick> ticks;
    // The isValid test stops the loop if stepping runs out of QDate's range.
    for (QDate day = firstOnOrAfter(first, step.unit, step.count); day.isValid() && day <= last;
         day = next(day, step.unit, step.count))
        ticks.append({day, label(day, step.unit)});
    return ticks;
}

QString TimeAxis::label(const QDate &day, Unit unit)
{
    switch (unit) {
    case Unit::Day:
        return QString::fromUtf8(weekdays[day.dayOfWeek() - 1]) + day.toString(QStringLiteral(" dd.MM."));
    case Unit::Week:
        return day.toString(QStringLiteral("dd.MM."));
    case Unit::Month:
        return QString::fromUtf8(months[day.month() - 1]) + QLatin1Char(' ') + QString::number(day.year());
    case Unit::Year:
        return QString::number(day.year());
    }
    return QString();
}

QString TimeAxis::dayText(const QDate &day)
{
    return QString::fromUtf8(weekdays[day.dayOfWeek() - 1]) + day.toString(QStringLiteral(" dd.MM.yyyy"));
}
