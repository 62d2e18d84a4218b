#pragma once

#include "dayrow.h"
#include "forecast.h"

#include <QLocale>
#include <QString>
#include <optional>

// What the records say of one drive as of a reference day: its latest recording on or before that day and
// its forecast as of that day. Raw values, judged by nothing; the texts take a locale.
struct DriveFacts
{
    DayRow latest;                  // server, letter, day, time, capacity, free space, share
    Forecast forecast;
    qint64 serverId = 0;            // the machine's row in Server: two machines may have names alike

    // The forecast's slope in MB per day; nothing where it fitted no line (too few recordings, full).
    std::optional<double> trendMbPerDay() const { return forecast.trendMbPerDay(); }
    // Days until full: the forecast's for a falling drive, 0 for a full one, else nothing.
    std::optional<int> daysLeft() const;
    // The range's early and late day in days from the reference day: the forecast's for a falling drive
    // (no late day for an open range), 0 for a full one, else nothing.
    std::optional<int> earlyDaysLeft() const;
    std::optional<int> lateDaysLeft() const;
    // The same as days: the reference day plus those counts.
    std::optional<QDate> earlyDay() const;
    std::optional<QDate> lateDay() const;
    // The forecast's texts of the overview's columns "voll am" and Trend (see Forecast).
    QString fullOnText() const { return forecast.fullOnText(); }
    QString trendText(const QLocale &locale) const { return forecast.trendText(locale); }
};
