#pragma once

#include "drivefacts.h"
#include "thresholds.h"

// One drive of the overview: its facts as of the reference day, the limits that hold for it and their
// judgement.
struct OverviewRow : DriveFacts
{
    Thresholds::Limits limits;
    Thresholds::Status status;

    // The overview's order: critical, warning, stale, then fewest days left, then lowest share, then by
    // server and letter.
    static bool moreUrgent(const OverviewRow &a, const OverviewRow &b);
};
