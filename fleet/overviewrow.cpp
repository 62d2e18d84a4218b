/*
 * Builds the overview's sort key and status label for one drive: urgency() packs status, days
 * left, free share, case-folded server and letter into a key compared lexicographically in that
 * order; statusText() adds " (Dateien)" where the file level alone matches the status.
 */
#include "overviewrow.h"

#include <limits>
#include <tuple>

OverviewRow::Urgency OverviewRow::urgency() const
{
    // A missing forecast or share becomes the largest value, so such a drive sorts after every
    // drive with one at the same status.
    return Urgency{int(status), daysLeft().value_or(std::numeric_limits<int>::max()),
                   latest.freePercent.value_or(std::numeric_limits<double>::infinity()), latest.server.toCaseFolded(),
                   latest.letter};
}

bool OverviewRow::Urgency::operator<(const Urgency &other) const
{
    return std::tie(status, daysLeft, freePercent, server, letter)
        < std::tie(other.status, other.daysLeft, other.freePercent, other.server, other.letter);
}

bool OverviewRow::filesDecide() const
{
    const Thresholds::SpaceLevel files = limits.fileLevel(latest);
    // Any other status, such as stale, is never credited to the files.
    return (status == Thresholds::Status::Critical && files == Thresholds::SpaceLevel::Critical)
        || (status == Thresholds::Status::Warning && files == Thresholds::SpaceLevel::Warning);
}

QString OverviewRow::statusText() const
{
    const QString word = Thresholds::statusText(status);
    return filesDecide() ? word + QStringLiteral(" (Dateien)") : word;
}
