#pragma once

#include "overviewrow.h"

#include <QByteArray>
#include <vector>

// The command "metriken": the latest state of every drive as Prometheus metrics, labelled with server and
// laufwerk, in bytes, seconds and ratios as Prometheus names its units. A value the records do not give
// (no capacity, no trend) is left out rather than written as 0.
class MetricsReport
{
public:
    explicit MetricsReport(const std::vector<OverviewRow> &rows);

    QByteArray text() const;

private:
    std::vector<OverviewRow> m_rows;
};
