#pragma once

#include "overviewrow.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

// The command "pruefen": every drive judged as a check in the conventions of the monitoring plugins (as
// check_disk speaks them): one line "PLATTWART OK - ..." (WARNING, CRITICAL, UNKNOWN) naming the most
// urgent drives first, then '|' and per drive its free space with the limits in MB, and the exit status.
// However many drives are in trouble, the line stays within what the monitoring servers read: the text
// names the most urgent problems and counts the rest ("… und 49800 weitere"), the performance data keep
// the most urgent drives.
class DriveCheck
{
public:
    // The most bytes of the line with its performance data and line end: Nagios 2 reads 4 KB of a plugin's
    // output, Nagios 3 and 4 8 KB of all its lines; Icinga reads more.
    static constexpr int lineBytes = 4096;
    // The most bytes of the line's status text, before '|': NRPE's version 2 packet carries 1024 bytes,
    // so where it cuts the performance data the state's words still arrive whole.
    static constexpr int textBytes = 1000;

    // The values are the exit statuses.
    enum class State { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

    // rows: FleetJudge's rows as of referenceDay; server, when not empty, keeps that machine's drives alone
    // (its name without regard to case).
    DriveCheck(const std::vector<OverviewRow> &rows, const QString &server, const QDate &referenceDay);

    State state() const;
    // The first line, with the performance data and a line end.
    QString output(const QLocale &locale) const;

    // The line of a check that could not judge anything.
    static QString unknownOutput(const QString &message);

private:
    // The status text after "PLATTWART STATE - ", within room bytes.
    QString summary(const QLocale &locale, qsizetype room) const;
    static QString problem(const OverviewRow &drive, const QDate &referenceDay, const QLocale &locale);
    // serverMark keeps apart drives whose labels would be alike (servermarks).
    static QString performanceData(const OverviewRow &drive, const QString &serverMark);

    std::vector<OverviewRow> m_drives;
    QString m_server;
    QDate m_referenceDay;
};
