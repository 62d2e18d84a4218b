#pragma once

#include "fleetdigest.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <vector>

// The morning report as HTML that mail programs show alike (Gmail, Outlook, Thunderbird, a phone): nested
// tables 600 px wide, inline styles only, no script, no form, no SVG, no picture from outside; each chart an
// <img> with its size and an alt text, its source given by the caller ("cid:..." in a mail, a "data:" URL
// in the page). Every recorded text (a machine's name) is escaped.
namespace morninghtml {

// The picture of one problem drive, in the order of FleetDigest::problems().
struct Chart
{
    QString source;     // empty: the drive has no chart
    qint64 topMb = 0;
    QDate firstDay;
};

QString write(const FleetDigest &digest, const std::vector<Chart> &charts, const QLocale &locale, const QDateTime &made);

} // namespace morninghtml
