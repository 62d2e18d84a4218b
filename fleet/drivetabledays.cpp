#include "drivetabledays.h"

namespace {

// Reads a whole number from position on, sign allowed; empty where no digit stands. position ends after it.
Megabytes numberAt(QByteArrayView text, qsizetype &position)
{
    const bool negative = position < text.size() && text[position] == '-';
    qsizetype at = negative ? position + 1 : position;
    const qsizetype start = at;
    qint64 value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        value = value * 10 + (text[at++] - '0');
    if (at == start)
        return std::nullopt;
    position = at;
    return negative ? -value : value;
}

bool skip(QByteArrayView text, qsizetype &position, char expected)
{
    if (position < text.size() && text[position] == expected) {
        ++position;
        return true;
    }
    return false;
}

} // namespace

namespace drivetabledays {

DriveDays parse(QByteArrayView text, const QDate &latestDay, const QDate &firstDay)
{
    DriveDays days;
    const qint64 latest = latestDay.toJulianDay();
    const qint64 first = firstDay.toJulianDay();
    Megabytes capacity;
    qsizetype position = 0;
    while (position < text.size()) {
        const Megabytes before = numberAt(text, position);
        if (!before || !skip(text, position, ':'))
            break;
        const Megabytes free = numberAt(text, position);
        if (skip(text, position, ':'))
            capacity = numberAt(text, position);
        if (latest - *before >= first)
            days.append(DriveDay{QDate::fromJulianDay(latest - *before), capacity, free});
        if (position < text.size() && !skip(text, position, ' '))
            break;
    }
    return days;
}

} // namespace drivetabledays
