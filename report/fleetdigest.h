#pragma once

#include "earlierrecordings.h"
#include "overviewrow.h"
#include "thresholds.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

// The facts of the morning report from the overview's rows, most urgent first: the count of each status,
// the problem drives, the machines that stopped recording (each once, its drives not among the problem
// drives), the drives that lost the largest share of their free space since the day before, and the fleet's
// totals now and a week before. However many drives are in trouble, each list keeps its most urgent entries
// and counts the rest, so that a bad morning still makes a small mail.
class FleetDigest
{
public:
    static constexpr int fallsShown = 5;
    // The most drives of each status, and the most stopped machines, that the lists name.
    static constexpr int listedShown = 100;
    static constexpr int weekDays = 7;

    // A machine all of whose drives are stale, with the day of its latest recording.
    struct StoppedMachine
    {
        QString server;
        QDate lastDay;
    };
    // A drive recorded on the reference day and the day before, with less free space now.
    struct Fall
    {
        OverviewRow row;
        qint64 fallMb = 0;
        qint64 dayBeforeFreeMb = 0;

        // The share of the day before's free space that is gone: what ranks the falls, as it says how soon the
        // drive is full at this pace (a 100 TB archive's large fall may be a small share of its free space).
        double lostPercent() const;
    };
    struct Totals
    {
        int machines = 0;
        int drives = 0;
        qint64 capacityMb = 0;
        qint64 freeMb = 0;

        std::optional<double> sharePercent() const;
    };
    // The drives recorded on the reference day and a week before: how their sums changed.
    struct WeekChange
    {
        int drives = 0;
        qint64 capacityMb = 0;
        qint64 freeMb = 0;
    };

    // The days whose recordings the digest compares with the reference day's.
    static std::vector<QDate> earlierDays(const QDate &referenceDay);

    // today: the overview as of referenceDay, most urgent first; earlier: the recordings of earlierDays().
    // includeOk keeps the OK rows for a list of their own.
    FleetDigest(const QDate &referenceDay, const std::vector<OverviewRow> &today, const EarlierRecordings &earlier,
                bool includeOk);

    // The rows of one machine (its name without regard to case); all of them for an empty name.
    static std::vector<OverviewRow> ofServer(const std::vector<OverviewRow> &rows, const QString &server);

    QDate referenceDay() const { return m_referenceDay; }
    int count(Thresholds::Status status) const;
    // The problem drives named, the first listedShown of each status.
    const std::vector<OverviewRow> &problems() const { return m_problems; }
    // All problem drives, named or not.
    int problemCount() const;
    const std::vector<OverviewRow> &okRows() const { return m_okRows; }
    const std::vector<StoppedMachine> &stoppedMachines() const { return m_stopped; }
    // How many drives of a status the lists leave out (the OK ones only where they are listed), and how
    // many stopped machines.
    int unlisted(Thresholds::Status status) const;
    int unlistedStoppedMachines() const { return m_unlistedStopped; }
    const std::vector<Fall> &falls() const { return m_falls; }
    const Totals &totals() const { return m_totals; }
    const WeekChange &weekChange() const { return m_weekChange; }

    // "Plattwart: 3 kritisch, 5 Warnung, 2 veraltet – 17.12.2026", "Plattwart: alles in Ordnung – ...", or
    // "Plattwart: keine Aufzeichnung – ..." where no drive has a recording.
    QString subject(const QLocale &locale) const;
    // "3 kritisch, 5 Warnung, 2 veraltet, 40 OK – 50 Laufwerke auf 12 Rechnern".
    QString summary(const QLocale &locale) const;

private:
    void findStoppedMachines(const std::vector<OverviewRow> &today);
    void listStoppedMachines();
    void compareWithEarlierDays(const std::vector<OverviewRow> &today, const EarlierRecordings &earlier);
    static Totals totalsOf(const std::vector<OverviewRow> &rows);

    QDate m_referenceDay;
    int m_counts[4] = {0, 0, 0, 0};
    // Of the problem drives not listed with a stopped machine: how many of each status are named, how many not.
    int m_listed[4] = {0, 0, 0, 0};
    int m_unlisted[4] = {0, 0, 0, 0};
    std::vector<OverviewRow> m_problems;
    std::vector<OverviewRow> m_okRows;
    std::vector<StoppedMachine> m_stopped;
    int m_unlistedStopped = 0;
    std::vector<Fall> m_falls;
    Totals m_totals;
    WeekChange m_weekChange;
};
