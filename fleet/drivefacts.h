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
    std::optional<double> trendMbPerDay() const;
    // Days until full: the forecast's for a falling drive, 0 for a full one, else nothing.
    std::optional<int> daysLeft() const;
    // The range's early and late day in days from the reference day: the forecast's for a falling drive
    // (no late day for an open range), 0 for a full one, else nothing.
    std::optional<int> earlyDaysLeft() const;
    std::optional<int> lateDaysLeft() const;
    // The same as days: the reference day plus those counts.
    std::optional<QDate> earlyDay() const;
    std::optional<QDate> lateDay() const;
    // "voll am": the forecast's full day, else its words ("kein Rückgang", "zu wenige Messungen", "bereits voll").
    QString fullOnText() const;
    // The trend as shown, signed: "-1.234,5 MB/Tag", "+12,0 MB/Tag"; empty without a trend.
    QString trendText(const QLocale &locale) const;
};
