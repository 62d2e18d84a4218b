/*
 * Formats a drive's raw values as display texts. Each function gives an empty text for a missing
 * value or an invalid date or time. size keeps the plain MB text below a million MB.
 */
#include "daytext.h"

#include "tools.h"

#include <QStringBuilder>
#include <cmath>
#include <iterator>

namespace daytext {

QString date(const QDate &date)
{
    return date.isValid() ? tools::shortDateText(date) : QString();
}

QString time(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("hh:mm")) : QString();
}

QString megabytes(const Megabytes &megabytes, const QLocale &locale)
{
    return megabytes ? locale.toString(*megabytes) % QStringLiteral(" MB") : QString();
}

QString size(const Megabytes &megabytes, const QLocale &locale)
{
    if (!megabytes)
        return {};
    constexpr qint64 mbDigitsShown = 1000000;
    const qint64 count = *megabytes;
    // Below 1000000 MB, in either sign, the plain MB text is kept; 999999 MB stays in MB.
    if (count > -mbDigitsShown && count < mbDigitsShown)
        return daytext::megabytes(megabytes, locale);
    // PB is the last unit, so larger values stay in PB and show more than three digits.
    static const char *const units[] = {"GB", "TB", "PB"};
    double value = double(count) / 1024.0;
    size_t unit = 0;
    // Each step is taken where three significant digits would round to 1000 or more.
    while (unit + 1 < std::size(units) && std::abs(value) >= 999.5) {
        value /= 1024.0;
        ++unit;
    }
    const double magnitude = std::abs(value);
    // Example: 1300000 MB / 1024 = 1269.5 GB, which is at least 999.5, so dividing again gives
    // 1.2398 TB, shown with two decimals as 1,24 TB.
    const int decimals = magnitude < 9.995 ? 2 : magnitude < 99.95 ? 1 : 0;
    return locale.toString(value, 'f', decimals) % QLatin1Char(' ') % QLatin1String(units[unit]);
}

QString percent(const std::optional<double> &percent, const QLocale &locale)
{
    return percent ? locale.toString(*percent, 'f', 2) % QStringLiteral(" %") : QString();
}

QString days(const std::optional<int> &days, const QLocale &locale)
{
    return days ? locale.toString(*days) : QString();
}

} // namespace daytext
