#pragma once

#include "drivefacts.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

// The command "metriken": the latest state of every drive as Prometheus metrics, labelled with server and
// laufwerk, in bytes, seconds and ratios as Prometheus names its units. A value the records do not give
// (no capacity, no trend) is left out rather than written as 0. Machines whose names are alike (they
// differed only in bytes that are no UTF-8) get their ID appended to the server label, "name#7".
class MetricsReport
{
public:
    explicit MetricsReport(std::vector<DriveFacts> drives);

    QByteArray text() const;

private:
    // What each drive's server label gets appended to keep the label sets apart.
    QStringList serverMarks() const;

    std::vector<DriveFacts> m_drives;
};
