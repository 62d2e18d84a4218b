#pragma once

#include "drivefacts.h"
#include "overviewrow.h"
#include "thresholds.h"

#include <QDate>
#include <vector>

// The one judgement of the fleet: every drive's limits from the thresholds, with the overrides beating
// every section of them, its status as of the reference day, and the drives most urgent first. The
// window "Übersicht", "uebersicht" and "pruefen" all judge through it, so they name the same status.
//
// Usage:  const std::vector<OverviewRow> rows = FleetJudge(Thresholds::read(iniPath)).judge(facts, day);
class FleetJudge
{
public:
    explicit FleetJudge(Thresholds thresholds, Thresholds::Settings overrides = {});

    // facts as of referenceDay, judged and sorted by OverviewRow::moreUrgent.
    std::vector<OverviewRow> judge(std::vector<DriveFacts> facts, const QDate &referenceDay) const;

private:
    static std::vector<OverviewRow> sortedByUrgency(std::vector<OverviewRow> rows);

    Thresholds m_thresholds;
    Thresholds::Settings m_overrides;
};
