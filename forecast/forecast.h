#pragma once

#include "driveday.h"
#include "fillpattern.h"
#include "freeseries.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The day a drive will be full, with a range of days of 90 % confidence, from the free space of the
// recorded days of the last 45 days up to the picked day, or of the last 90 days when the 45 hold a cleanup
// (several cycles tell the pattern; a drive without cleanups is read no further back than needed). Only
// the days since the last change of capacity count, or, when fewer than 7 follow it, the days across it
// with the used space going on; without a day far below both neighbours (a temporary file). Days on which
// free space rises by far more than usual are cleanups: with two or more of them the forecast continues
// the sawtooth of filling and cleaning up (for a drive that fills in steps, such as weekly full backups,
// by the line of the cycles' low points, the space running out on a cycle's last step); with one it starts
// anew after it; without any it follows a robust line, or the last two weeks when their pace differs
// clearly from the days before, or a parabola when filling clearly speeds up and the parabola would have
// foreseen the last week better (where it bends too little to be taken, the range's early day allows for
// it). A day further out than foreseeableTimes the days the trend rests on is not foreseeable.
class Forecast
{
public:
    enum class Outcome { TooFewRecordings, NoDecline, AlreadyFull, FullOn };
    // What the series starts with.
    using Start = FreeSeries::Start;

    static constexpr int shortWindowDays = 45;
    static constexpr int windowDays = 90;
    static constexpr int recentDays = 14;
    static constexpr int minimumDays = FreeSeries::minimumDays;
    // A pattern that reaches zero only after this many days counts as flat.
    static constexpr int horizonDays = 36525;
    // What the days of the trend showed is continued for at most this many times as many days: a day
    // further out is not foreseeable ("nicht absehbar").
    static constexpr int foreseeableTimes = 30;
    // The method's version: raised by every change that can give another forecast for the same days, so
    // that a forecast kept by an older version is not taken for this one's.
    static constexpr int methodVersion = 3;

    // series: ascending by day, one recording a day (the day's last); days after pickedDay are ignored.
    static Forecast compute(const DriveDays &series, const QDate &pickedDay);
    // The forecasts of many drives for one picked day, in their order, computed on every core.
    static QList<Forecast> computeEach(const QList<DriveDays> &series, const QDate &pickedDay);

    // A drive that fills in steps (full backups): the typical step in MB, the days between two and how many
    // times the next one fits into what is left.
    struct Steps
    {
        double amountMb = 0.0;
        int days = 0;
        int fitting = 0;
    };

    // What a forecast keeps when it is stored beside its days: every value its texts and numbers come from,
    // but not the pattern itself, so freeAt of a kept forecast is not the computed one's.
    struct Kept
    {
        Outcome outcome = Outcome::TooFewRecordings;
        QDate pickedDay;
        QDate firstDay;
        Start start = Start::Window;
        int cleanups = 0;
        int spikes = 0;
        std::optional<int> daysLeft;
        std::optional<int> earlyDaysLeft;
        std::optional<int> lateDaysLeft;
        double slopePerDay = 0.0;
        double steepestSlope = 0.0;
        double flattestSlope = 0.0;
        bool curved = false;
        bool beyondHorizon = false;
        std::optional<Steps> steps;
        QDate capacityChangeDay;
    };
    Kept kept() const;
    // The forecast as it was kept: its texts and numbers are those of the forecast that was kept.
    static Forecast fromKept(const Kept &kept);

    Outcome outcome() const { return m_outcome; }
    // Whether the forecast looked for the longer window: computed from the short window's days alone, it
    // changes when computed again from all of windowDays.
    bool wantsLongWindow() const { return m_wantsLongWindow; }
    QDate pickedDay() const { return m_pickedDay; }
    // NoDecline because the pattern reaches zero only beyond foreseeableDays(): "nicht absehbar".
    bool beyondHorizon() const { return m_beyondHorizon; }
    // The days the trend rests on, from firstDay() to the picked day (0 without a trend), and the days
    // ahead a forecast may reach: foreseeableTimes as many, at most horizonDays.
    int basisDays() const;
    int foreseeableDays() const;
    // A drive that fills in steps (full backups): see Steps.
    const std::optional<Steps> &steps() const { return m_steps; }

    // The first recorded day the pattern rests on (valid for NoDecline and FullOn), and why it starts there.
    QDate firstDay() const { return m_firstDay; }
    Start start() const { return m_start; }
    int cleanups() const { return m_cleanups; }
    int spikes() const { return m_spikes; }

    // FullOn: the most likely day, never before the picked day, and the range's early and late day (the late
    // day is invalid when the range is open: its flat bound never reaches zero). Else invalid.
    QDate fullDay() const { return dayAfter(m_daysLeft); }
    QDate earlyDay() const { return dayAfter(m_earlyDaysLeft); }
    QDate lateDay() const { return dayAfter(m_lateDaysLeft); }
    int daysLeft() const { return m_daysLeft.value_or(0); }
    int earlyDaysLeft() const { return m_earlyDaysLeft.value_or(0); }
    std::optional<int> lateDaysLeft() const { return m_lateDaysLeft; }

    // The long-run change of free space in MB per day and its bounds (valid for NoDecline and FullOn).
    double slopePerDay() const { return m_pattern.netRate(m_pattern.values); }
    // The same where the forecast fitted a line; nothing where it fitted none (too few recordings, full).
    std::optional<double> trendMbPerDay() const;
    double steepestSlope() const { return m_steepest; }
    double flattestSlope() const { return m_flattest; }
    // The pattern's free space in MB on a day from the picked day on, cleanups included.
    double freeAt(const QDate &day) const;

    // "voraussichtlich voll zwischen 12.01.2027 und 03.02.2027 (in 26 bis 48 Tagen)", or an outcome's words.
    QString text(const QLocale &locale) const;
    // What the forecast rests on: "Trend über 90 Tage, 12 Bereinigungen herausgerechnet"; empty without one.
    QString basisText(const QLocale &locale) const;
    // A tooltip's words: "Prognose: " and the text, and the basis on a line of its own.
    QString toolTip(const QLocale &locale) const;
    // "voll am": the full day, else the outcome's words ("kein Rückgang", "nicht absehbar", "zu wenige
    // Messungen", "bereits voll").
    QString fullOnText() const;
    // The trend as shown, signed: "-1.234,5 MB/Tag", "+12,0 MB/Tag"; empty without a trend.
    QString trendText(const QLocale &locale) const;

private:
    Forecast(Outcome outcome, const QDate &pickedDay);
    QDate dayAfter(const std::optional<int> &days) const;
    double spreadFactor() const;
    double earlySpreadFactor() const;
    bool rotates() const;
    void spanCycle();
    void judge();

    Outcome m_outcome;
    QDate m_pickedDay;
    QDate m_firstDay;
    Start m_start = Start::Window;
    int m_cleanups = 0;
    int m_spikes = 0;
    bool m_wantsLongWindow = false;
    bool m_curved = false;
    bool m_beyondHorizon = false;
    std::optional<Steps> m_steps;
    QDate m_capacityChangeDay;
    FillPattern m_pattern;
    // A parabola too weak to be taken that still reaches the early bound (see trendPattern).
    std::optional<FillPattern> m_hinted;
    std::optional<int> m_daysLeft;
    std::optional<int> m_earlyDaysLeft;
    std::optional<int> m_lateDaysLeft;
    double m_steepest = 0.0;
    double m_flattest = 0.0;
};
