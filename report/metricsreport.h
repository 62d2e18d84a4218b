#pragma once

#include "drivefacts.h"

#include <QByteArray>
#include <vector>

// The command "metriken": the latest state of every drive as Prometheus metrics, labelled with server and
// laufwerk, in bytes, seconds and ratios as Prometheus names its units. A value the records do not give
// (no capacity, no trend) is left out rather than written as 0.
class MetricsReport
{
public:
    explicit MetricsReport(std::vector<DriveFacts> drives);

    QByteArray text() const;

private:
    std::vector<DriveFacts> m_drives;
};
