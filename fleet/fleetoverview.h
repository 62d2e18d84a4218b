#pragma once

#include "overviewrow.h"
#include "thresholds.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// The overview of the fleet in one call: every drive's facts as of a reference day (OverviewQuery), judged
// by the thresholds (FleetJudge), most urgent first.
//
// Usage:  const FleetOverview overview = FleetOverview::read(database, thresholds, day);
//         show(overview.rows);
//         if (!overview.upgradeHint.isEmpty()) tell(overview.upgradeHint);
struct FleetOverview
{
    std::vector<OverviewRow> rows;
    QString upgradeHint;   // empty, or the German line that says which script makes the overview faster here

    // Throws DatabaseError.
    static FleetOverview read(Database &database, const Thresholds &thresholds, const QDate &referenceDay);
};
