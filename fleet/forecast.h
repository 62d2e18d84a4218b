#pragma once

#include "driveday.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The day a drive will be full: a Theil–Sen line through the free space of the recent recorded days.
// Only the last 30 days up to the picked day count, and of those only the days since the last change of
// capacity and since the last cleanup, so that an enlarged or tidied disk starts a new series.
class Forecast
{
public:
    enum class Outcome { TooFewRecordings, NoDecline, AlreadyFull, FullOn };

    static constexpr int windowDays = 30;
    static constexpr int minimumDays = 7;
    // A line that reaches zero only after this many days counts as flat.
    static constexpr int horizonDays = 36525;

    // series: ascending by day, one recording a day (the day's last); days after pickedDay are ignored.
    static Forecast compute(const DriveDays &series, const QDate &pickedDay);

    Outcome outcome() const { return m_outcome; }
    QDate pickedDay() const { return m_pickedDay; }
    // The first recorded day the line was fitted to (valid for NoDecline and FullOn).
    QDate firstDay() const { return m_firstDay; }
    // FullOn: the first day on which the line reaches zero, never before the picked day; else invalid.
    QDate fullDay() const;
    int daysLeft() const;
    double slopePerDay() const { return m_slope; }
    // The line's free space in MB on a day (valid for NoDecline and FullOn).
    double freeAt(const QDate &day) const;
    // FullOn: how many days after day the line reaches zero, as a fraction.
    double daysToZeroFrom(const QDate &day) const;

    QString text(const QLocale &locale) const;

private:
    Forecast(Outcome outcome, const QDate &pickedDay);

    Outcome m_outcome;
    QDate m_pickedDay;
    QDate m_firstDay;
    double m_slope = 0.0;
    double m_intercept = 0.0;   // free space on m_firstDay
};
