#include "fleetjudge.h"

#include <algorithm>
#include <numeric>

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
        Thresholds::Limits limits = m_thresholds.limits(drive.latest.server, drive.latest.letter);
        m_overrides.applyTo(limits);
        const Thresholds::Status status = limits.status(drive.latest, drive.forecast, referenceDay);
        rows.push_back(OverviewRow{std::move(drive), limits, status});
    }
    return sortedByUrgency(std::move(rows));
}

// Sorts the rows' positions, which moves an int a step instead of a whole row, by each row's urgency made
// once. std::sort takes the same steps on the same comparisons, so rows that compare alike end in the order
// a sort of the rows gives.
std::vector<OverviewRow> FleetJudge::sortedByUrgency(std::vector<OverviewRow> rows)
{
    std::vector<OverviewRow::Urgency> urgency;
    urgency.reserve(rows.size());
    for (const OverviewRow &row : rows)
        urgency.push_back(row.urgency());
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&urgency](int a, int b) { return urgency[size_t(a)] < urgency[size_t(b)]; });
    std::vector<OverviewRow> sorted;
    sorted.reserve(rows.size());
    for (const int position : order)
        sorted.push_back(std::move(rows[size_t(position)]));
    return sorted;
}
