#pragma once

#include "drivefacts.h"

#include <QDate>
#include <vector>

class Database;

// The facts of the fleet: one per machine and drive letter that has a recording on or before the
// reference day, as FleetJudge judges them. Two queries with bound values, whatever the fleet's size: the
// latest recording of every drive (found through the index on machine, letter and day), and the forecast's
// days up to the reference day (through the index on the day). Neither reads older history, so the cost
// does not grow with the years stored.
//
// Usage:  const std::vector<DriveFacts> facts = OverviewQuery(database).run(day);
class OverviewQuery
{
public:
    explicit OverviewQuery(Database &database);

    // The facts as of referenceDay, in no particular order. Throws DatabaseError.
    std::vector<DriveFacts> run(const QDate &referenceDay);

private:
    Database &m_database;
};
