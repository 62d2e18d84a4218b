#pragma once

#include "overviewrow.h"

#include <QDate>
#include <vector>

class Database;
class Thresholds;

// The overview of the fleet: one row per machine and drive letter that has a recording on or before the
// reference day, judged by the thresholds. Two queries with bound values, whatever the fleet's size: the
// latest recording of every drive (found through the index on machine, letter and day), and the forecast's
// days up to the reference day (through the index on the day). Neither reads older history, so the cost
// does not grow with the years stored.
//
// Usage:  const std::vector<OverviewRow> rows = OverviewQuery(database).run(day, Thresholds::read(iniPath));
class OverviewQuery
{
public:
    explicit OverviewQuery(Database &database);

    // The rows as of referenceDay, most urgent first (OverviewRow::moreUrgent). Throws DatabaseError.
    std::vector<OverviewRow> run(const QDate &referenceDay, const Thresholds &thresholds);

private:
    Database &m_database;
};
