#include "overviewrow.h"

#include <limits>
#include <tuple>

OverviewRow::Urgency OverviewRow::urgency() const
{
    return Urgency{int(status), daysLeft().value_or(std::numeric_limits<int>::max()),
                   latest.freePercent.value_or(std::numeric_limits<double>::infinity()), latest.server.toCaseFolded(),
                   latest.letter};
}

bool OverviewRow::Urgency::operator<(const Urgency &other) const
{
    return std::tie(status, daysLeft, freePercent, server, letter)
        < std::tie(other.status, other.daysLeft, other.freePercent, other.server, other.letter);
}
