/*
 * Builds a value axis by choosing one unit for the larger end of the span, a nice step for about
 * one tick per spacing pixels, and a bottom and top rounded outward to whole steps. Tick positions
 * stay in MB while their labels use the unit. text() formats a single amount on its own, choosing
 * the unit from that amount alone.
 */
#include "valueaxis.h"

#include <QFontMetricsF>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

struct Unit
{
    const char *name;
    double megabytes;
};

// Each unit is 1024 times the one before.
const Unit units[] = {{"MB", 1.0}, {"GB", 1024.0}, {"TB", 1024.0 * 1024.0}, {"PB", 1024.0 * 1024.0 * 1024.0}};

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// The largest unit in which value is at least 1.
const Unit &unitFor(double megabytes)
{
    // With 15360 MB, MB and GB are reached but TB is not, so GB is chosen; amounts below 1 MB stay
    // in MB.
    const Unit *chosen = &units[0];
    for (const Unit &unit : units) {
        if (std::abs(megabytes) >= unit.megabytes)
            chosen = &unit;
    }
    return *chosen;
}

// The nice step (1, 2 or 5 times a power of ten) nearest above rough.
double niceStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        // The 0.999 keeps a rough step a hair above 2 from being raised to 5.
        if (factor * power >= rough * 0.999)
            return factor * power;
    }
    return 10.0 * power;
}

int decimalsOf(double step)
{
    // A step of 0.05 gives ceil(1.301) = 2 decimals; the 1e-9 keeps a step of 0.1 at one decimal
    // despite rounding.
    return step >= 1.0 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
}

} // namespace

ValueAxis::ValueAxis(double low, double high, double height, double spacing)
{
    const Unit &unit = unitFor(std::max(std::abs(low), std::abs(high)));
    m_unit = QString::fromLatin1(unit.name);
    double from = low / unit.megabytes;
    double to = high / unit.megabytes;
    // A flat span is widened by one unit each way, the bottom not below 0, so the step is never
    // zero.
    if (to - from < 1e-9) {
        from = std::max(0.0, from - 1.0);
        to += 1.0;
    }
    const int wanted = std::max(2, int(height / spacing));
    // Example: 0 to 15360 MB, height 100, spacing 25 gives GB, 0 to 15, 4 wanted steps, a rough
    // 3,75 raised to 5, ticks 0, 5, 10, 15 GB and a top of 15360 MB. MB steps stay at least 1.
    const double step = std::max(niceStep((to - from) / wanted), unit.megabytes == 1.0 ? 1.0 : 0.001);
    const double first = std::floor(from / step + 1e-9);
    const double last = std::ceil(to / step - 1e-9);
    m_bottom = first * step * unit.megabytes;
    // The top is at least one step above the bottom.
    m_top = std::max(last, first + 1) * step * unit.megabytes;
    const int decimals = decimalsOf(step);
    for (double i = first; i <= last + 1e-9; ++i) {
        const double value = i * step;
        m_ticks.append({value * unit.megabytes, german().toString(value, 'f', decimals) + QLatin1Char(' ') + m_unit});
    }
}

double ValueAxis::labelWidth(const QFontMetricsF &metrics) const
{
    double widest = 0.0;
    for (const Tick &tick : m_ticks)
        widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    return widest;
}

QString ValueAxis::text(double megabytes)
{
    const Unit &unit = unitFor(megabytes);
    const double value = megabytes / unit.megabytes;
    // MB stay whole; otherwise 100 and more get no decimals and 10 to 100 get one: 153600 MB gives
    // "150 GB", 15360 MB gives "15,0 GB".
    const int decimals = unit.megabytes == 1.0 ? 0 : std::abs(value) >= 100.0 ? 0 : std::abs(value) >= 10.0 ? 1 : 2;
    return german().toString(value, 'f', decimals) + QLatin1Char(' ') + QString::fromLatin1(unit.name);
}
