/*
 * Reads ISO dates and times from the start of a text or of UTF-8 bytes. fastDate and fastTime
 * check the separators and digits at fixed positions. The public functions hand the first 10 or 8
 * characters to Qt's ISO parser only when that shape or the calendar check fails. The unit
 * overloads let one template serve both QStringView and QByteArrayView.
 */
#include "isotext.h"

#include <QString>

namespace {

char16_t unit(QChar c)
{
    return c.unicode();
}

// The byte goes through uchar so that bytes from 0x80 up keep their value 0x80 to 0xFF instead of
// turning negative.
char16_t unit(char c)
{
    return char16_t(uchar(c));
}

int digitValue(char16_t c)
{
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// The number written by count ASCII digits of text from start; -1 when one of them is no digit.
template<typename View>
int fixedDigits(View text, qsizetype start, int count)
{
    int number = 0;
    for (qsizetype i = start; i < start + count; ++i) {
        const int digit = digitValue(unit(text[i]));
        if (digit < 0)
            return -1;
        // For example, "07" from start 5 with count 2 gives 0 * 10 + 7 = 7.
        number = number * 10 + digit;
    }
    return number;
}

template<typename View>
QDate fastDate(View text, bool &read)
{
    read = false;
    // The size check keeps the fixed indexes inside the text; anything after the tenth character,
    // as in "2024-05-01T08:00", is ignored.
    if (text.size() >= 10 && unit(text[4]) == u'-' && unit(text[7]) == u'-') {
        const int year = fixedDigits(text, 0, 4);
        const int month = fixedDigits(text, 5, 2);
        const int day = fixedDigits(text, 8, 2);
        // A well-formed but impossible day such as 2023-02-30 leaves read false and so falls
        // through to Qt's parser.
        read = year >= 0 && month >= 0 && day >= 0 && QDate::isValid(year, month, day);
        if (read)
            return QDate(year, month, day);
    }
    return {};
}

template<typename View>
QTime fastTime(View text, bool &read)
{
    read = false;
    if (text.size() >= 8 && unit(text[2]) == u':' && unit(text[5]) == u':') {
        const int hour = fixedDigits(text, 0, 2);
        const int minute = fixedDigits(text, 3, 2);
        const int second = fixedDigits(text, 6, 2);
        read = hour >= 0 && minute >= 0 && second >= 0 && QTime::isValid(hour, minute, second);
        if (read)
            return QTime(hour, minute, second);
    }
    return {};
}

} // namespace

namespace isotext {

QDate date(QStringView text)
{
    bool read = false;
    const QDate result = fastDate(text, read);
    return read ? result : QDate::fromString(text.left(10), Qt::ISODate);
}

QDate date(QByteArrayView utf8)
{
    bool read = false;
    const QDate result = fastDate(utf8, read);
    // The fallback converts the bytes and calls the QStringView overload, which tries the fast
    // path once more before Qt's parser.
    return read ? result : date(QString::fromUtf8(utf8));
}

QTime time(QStringView text)
{
    bool read = false;
    const QTime result = fastTime(text, read);
    return read ? result : QTime::fromString(text.left(8), Qt::ISODate);
}

QTime time(QByteArrayView utf8)
{
    bool read = false;
    const QTime result = fastTime(utf8, read);
    return read ? result : time(QString::fromUtf8(utf8));
}

} // namespace isotext
