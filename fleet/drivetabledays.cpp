/*
 * Decodes a drive's kept-days text into DriveDay entries and forecasts from them. parse walks the
 * text once with a cursor, using numberAt, skipNumber and skip for each entry's day offset, free
 * space and optional capacity. forecast parses the short window first and parses the long window
 * only when that forecast asks for it, refilling the same buffer.
 */
#include "drivetabledays.h"

namespace {

// Reads a whole number at at, sign allowed, and moves at past it; empty where no digit stands.
Megabytes numberAt(const char *&at, const char *end)
{
    const bool negative = at < end && *at == '-';
    const char *digit = negative ? at + 1 : at;
    const char *const start = digit;
    qint64 value = 0;
    // The unsigned wrap turns anything below '0' into a large value, so one comparison tests both
    // ends of '0'..'9'.
    while (digit < end && unsigned(*digit - '0') < 10)
        value = value * 10 + (*digit++ - '0');
    if (digit == start)
        return std::nullopt;
    at = digit;
    return negative ? -value : value;
}

// Moves at past a number without reading it.
void skipNumber(const char *&at, const char *end)
{
    while (at < end && *at != ':' && *at != ' ')
        ++at;
}

bool skip(const char *&at, const char *end, char expected)
{
    if (at < end && *at == expected) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

namespace drivetabledays {

void parse(QByteArrayView text, const QDate &latestDay, const QDate &firstDay, DriveDays &days)
{
    days.clear();
    const qint64 latest = latestDay.toJulianDay();
    const qint64 first = firstDay.toJulianDay();
    // Carried from entry to entry, skipped ones included, since an entry names its capacity only
    // when it changes.
    Megabytes capacity;
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        const Megabytes before = numberAt(at, end);
        if (!before || !skip(at, end, ':'))
            break;
        // Days before firstDay count only for the capacity that later entries leave out.
        const bool wanted = latest - *before >= first;
        const Megabytes free = wanted ? numberAt(at, end) : Megabytes();
        if (!wanted)
            skipNumber(at, end);
        if (skip(at, end, ':'))
            capacity = numberAt(at, end);
        if (wanted)
            days.append(DriveDay{QDate::fromJulianDay(latest - *before), capacity, free});
        if (at < end && !skip(at, end, ' '))
            break;
    }
}

Forecast forecast(QByteArrayView text, const QDate &latestDay, const QDate &referenceDay, DriveDays &days)
{
    parse(text, latestDay, referenceDay.addDays(1 - Forecast::shortWindowDays), days);
    const Forecast shortForecast = Forecast::compute(days, referenceDay);
    if (!shortForecast.wantsLongWindow())
        return shortForecast;
    parse(text, latestDay, referenceDay.addDays(1 - Forecast::windowDays), days);
    return Forecast::compute(days, referenceDay);
}

} // namespace drivetabledays
