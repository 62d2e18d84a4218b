/*
 * Writes the overview's fleet relative to asOf through one Recordings helper, as daily 06:00
 * series and a few single recordings.
 */
#include "overviewfleet.h"

#include "recordings.h"

namespace overviewfleet {

void add(Database &database, const QDate &asOf)
{
    const QDate r = asOf;
    Recordings recordings(database);
    // On asOf, beta:D holds 10000 - 7 * 1000 = 3000 of 10000 MB free, losing 1000 a day.
    recordings.addDaily("beta", "D", r.addDays(-7), r, 10000, 10000, -1000);
    recordings.addDaily("beta", "C", r.addDays(-29), r, 200000, 10000, 0);
    // On asOf, alpha:C holds 125000 - 13 * 5000 = 60000 of 200000 MB free, which lasts 60000 /
    // 5000 = 12 days.
    recordings.addDaily("alpha", "C", r.addDays(-13), r, 200000, 125000, -5000);
    recordings.add("alpha", "C", r.addDays(1), QTime(6, 0), 200000, 1000);
    recordings.addDaily("gamma", "C", r.addDays(-40), r.addDays(-10), 80000, 40000, 0);
    recordings.addDaily("delta", "E", r.addDays(-29), r.addDays(-10), 100000, 24000, -1000);
    // delta:E restarts at the larger capacity and ends at 150000 - 9 * 1000 = 141000 of 200000 MB,
    // which is 70.5 %.
    recordings.addDaily("delta", "E", r.addDays(-9), r, 200000, 150000, -1000);
    recordings.addDaily("alpha", "D", r.addDays(-29), r, 50000, 20000, 100);
    recordings.add("alpha", "D", r, QTime(18, 0), 50000, 23000);
    recordings.add("epsilon", "C", r, QTime(12, 0), 100000, 50000);
}

} // namespace overviewfleet
