#pragma once

#include "drivefacts.h"
#include "thresholds.h"

// One drive of the overview: its facts as of the reference day, the limits that hold for it and their
// judgement.
struct OverviewRow : DriveFacts
{
    Thresholds::Limits limits;
    Thresholds::Status status;

    // What the overview's order compares: critical, warning, stale, then fewest days left, then lowest share,
    // then by server (regardless of case) and letter.
    struct Urgency
    {
        int status;
        int daysLeft;
        double freePercent;
        QString server;     // case folded
        QString letter;

        bool operator<(const Urgency &other) const;
    };
    Urgency urgency() const;

    // Whether the free files bring the status: their level alone is "kritisch" or "Warnung" as the status is.
    bool filesDecide() const;
    // The status's word, followed by " (Dateien)" where the free files bring it.
    QString statusText() const;

    static bool moreUrgent(const OverviewRow &a, const OverviewRow &b) { return a.urgency() < b.urgency(); }
};
