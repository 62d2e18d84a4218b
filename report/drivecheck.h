#pragma once

#include "overviewrow.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

// The command "pruefen": every drive judged as a check in the conventions of the monitoring plugins (as
// check_disk speaks them): one line "PLATTWART OK - ..." (WARNING, CRITICAL, UNKNOWN) naming the most
// urgent drives first, then '|' and per drive its free space with the limits in MB, and the exit status.
class DriveCheck
{
public:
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
    QString summary(const QLocale &locale) const;
    static QString problem(const OverviewRow &drive, const QDate &referenceDay, const QLocale &locale);
    // serverMark keeps apart drives whose labels would be alike (servermarks).
    static QString performanceData(const OverviewRow &drive, const QString &serverMark);

    std::vector<OverviewRow> m_drives;
    QString m_server;
    QDate m_referenceDay;
};
