#include "overviewrow.h"

#include <limits>
#include <tuple>

bool OverviewRow::moreUrgent(const OverviewRow &a, const OverviewRow &b)
{
    const auto key = [](const OverviewRow &row) {
        return std::make_tuple(int(row.status), row.daysLeft().value_or(std::numeric_limits<int>::max()),
                               row.latest.freePercent.value_or(std::numeric_limits<double>::infinity()));
    };
    const auto keyA = key(a);
    const auto keyB = key(b);
    if (keyA != keyB)
        return keyA < keyB;
    const int byServer = a.latest.server.compare(b.latest.server, Qt::CaseInsensitive);
    if (byServer != 0)
        return byServer < 0;
    return a.latest.letter < b.latest.letter;
}
