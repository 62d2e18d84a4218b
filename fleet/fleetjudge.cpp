#include "fleetjudge.h"

#include <algorithm>

FleetJudge::FleetJudge(Thresholds thresholds, Thresholds::Settings overrides)
    : m_thresholds(std::move(thresholds))
    , m_overrides(std::move(overrides))
{
}

std::vector<OverviewRow> FleetJudge::judge(std::vector<DriveFacts> facts, const QDate &referenceDay) const
{
    std::vector<OverviewRow> rows;
    rows.reserve(facts.size());
    for (DriveFacts &drive : facts) {
        Thresholds::Limits limits = m_thresholds.limits(drive.latest.server, drive.latest.laufwerk);
        m_overrides.applyTo(limits);
        const Thresholds::Status status = limits.status(drive.latest, drive.forecast, referenceDay);
        rows.push_back(OverviewRow{std::move(drive), limits, status});
    }
    std::sort(rows.begin(), rows.end(), &OverviewRow::moreUrgent);
    return rows;
}
