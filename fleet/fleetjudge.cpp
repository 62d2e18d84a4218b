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
// a sort of the rows gives. The rows then move into their places within their own vector, one cycle of places
// after another: a second vector of the fleet's rows would be fresh memory, paged in again on every read.
std::vector<OverviewRow> FleetJudge::sortedByUrgency(std::vector<OverviewRow> rows)
{
    std::vector<OverviewRow::Urgency> urgency;
    urgency.reserve(rows.size());
    for (const OverviewRow &row : rows)
        urgency.push_back(row.urgency());
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&urgency](size_t a, size_t b) { return urgency[a] < urgency[b]; });
    // order[place] is the row that belongs there; a place filled is marked by pointing at itself.
    for (size_t start = 0; start < rows.size(); ++start) {
        if (order[start] == start)
            continue;
        OverviewRow held = std::move(rows[start]);
        size_t place = start;
        while (order[place] != start) {
            const size_t from = order[place];
            rows[place] = std::move(rows[from]);
            order[place] = place;
            place = from;
        }
        rows[place] = std::move(held);
        order[place] = place;
    }
    return rows;
}
