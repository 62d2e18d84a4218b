/*
 * Runs OverviewQuery for the reference day, judges its facts with FleetJudge, and keeps the
 * query's upgrade hint.
 */
#include "fleetoverview.h"

#include "fleetjudge.h"
#include "overviewquery.h"

FleetOverview FleetOverview::read(Database &database, const Thresholds &thresholds, const QDate &referenceDay)
{
    OverviewQuery query(database);
    std::vector<OverviewRow> rows = FleetJudge(thresholds).judge(query.run(referenceDay), referenceDay);
    return FleetOverview{std::move(rows), query.upgradeHint()};
}
