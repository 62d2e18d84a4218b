#pragma once

#include "drivefacts.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// The facts of the fleet: one per machine and drive letter that has a recording on or before the
// reference day, as FleetJudge judges them. A few reads of RecordingReader, whatever the fleet's size.
//
// Where the schema has the drive table Laufwerksstand (SchemaState), one row per drive: its latest
// recording and the forecast kept for it as of the reference day (Prognosen), or else the forecast's days,
// from which the forecasts still missing are computed on every core, in the order of the rows. A drive recorded
// after the reference day (an overview of the past) takes its latest recording by then from Laufwerke (that day's
// recordings through the index on the day, for drives not recorded on it their last day before) and its
// forecast's days from the drive table where those hold the short window up to the reference day; only the
// others read the windows of Laufwerke as without it.
//
// Without it, from Laufwerke: the latest recording of every drive (found through the index on machine,
// letter and day), the forecast's short window up to the reference day (through the index on the day)
// and, when a drive's short window holds a cleanup, the rest of the long window. None reads older
// history, so the cost does not grow with the years stored.
//
// Usage:  OverviewQuery query(database);
//         const std::vector<DriveFacts> facts = query.run(day);
//         if (!query.upgradeHint().isEmpty()) tell(query.upgradeHint());
class OverviewQuery
{
public:
    // Fastest takes the drive table and the kept forecasts where there are; Computed takes the drive table but
    // computes every forecast; Laufwerke reads Laufwerke alone, whatever the schema.
    enum class Path { Fastest, Computed, Laufwerke };

    explicit OverviewQuery(Database &database, Path path = Path::Fastest);

    // The facts as of referenceDay, by machine ID and letter. Throws DatabaseError.
    std::vector<DriveFacts> run(const QDate &referenceDay);
    // After run: empty, or the German line that says which script makes the overview faster here.
    QString upgradeHint() const { return m_upgradeHint; }

private:
    Database &m_database;
    Path m_path;
    QString m_upgradeHint;
};
