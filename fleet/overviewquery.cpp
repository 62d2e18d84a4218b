#include "overviewquery.h"

#include "dayquery.h"
#include "lastofday.h"
#include "recordingreader.h"
#include "schemastate.h"

#include <QHash>
#include <algorithm>

namespace {

// A drive as it is being read: its latest recording and the last recording of each day of the window.
struct Drive
{
    qint64 serverId;
    QByteArray letter;          // as the engine gives it, to match the window's rows without conversion
    DayRow latest;
    LastOfDay days;
    bool wantsLongWindow = false;
};

// The drives by machine ID; a machine has few drives, so its letters are searched one by one.
class DriveIndex
{
public:
    std::vector<Drive> drives;

    Drive *find(qint64 serverId, QByteArrayView letter)
    {
        for (const int index : m_byServer.value(serverId)) {
            if (drives[size_t(index)].letter == letter)
                return &drives[size_t(index)];
        }
        return nullptr;
    }

    Drive &add(qint64 serverId, QByteArrayView letter)
    {
        m_byServer[serverId].append(int(drives.size()));
        drives.push_back(Drive{serverId, letter.toByteArray(), {}, {}, false});
        drives.back().days.reserve(Forecast::shortWindowDays);
        return drives.back();
    }

private:
    QHash<qint64, QVector<int>> m_byServer;
};

// The forecast of a drive-table row from its days as the window reads would give them: the short window's
// days, and all of the long window where that forecast asks for them. days is a buffer kept across the rows.
Forecast forecastOfRow(const RecordingReader::DriveRow &row, const QDate &referenceDay, DriveDays &days)
{
    row.days(referenceDay.addDays(1 - Forecast::shortWindowDays), days);
    const Forecast shortForecast = Forecast::compute(days, referenceDay);
    if (!shortForecast.wantsLongWindow())
        return shortForecast;
    row.days(referenceDay.addDays(1 - Forecast::windowDays), days);
    return Forecast::compute(days, referenceDay);
}

// Keeps each drive's latest recording of the rows that read gives: the last of its latest day.
void keepLatest(DriveIndex &index, const RecordingReader::DriveRow &row)
{
    Drive *drive = index.find(row.serverId, row.letter);
    if (drive && !LastOfDay::replaces(row.latest, drive->latest))
        return;
    if (!drive)
        drive = &index.add(row.serverId, row.letter);
    drive->latest = row.latest;
}

// The facts of the drive table's drives recorded by the reference day, one row each. The vector is sized
// first: growing it moves every fact made so far.
void readDriveTable(const RecordingReader &reader, const QDate &referenceDay, std::vector<DriveFacts> &facts)
{
    facts.reserve(size_t(reader.driveTableSize()));
    DriveDays days;
    reader.driveTableRows(referenceDay, [&](const RecordingReader::DriveRow &row) {
        DayRow latest = row.latest;
        DayQuery::queryCalcFields(latest);
        Forecast forecast = forecastOfRow(row, referenceDay, days);
        facts.push_back(DriveFacts{std::move(latest), std::move(forecast), row.serverId});
    });
}

Forecast forecastOf(const Drive &drive, const QDate &referenceDay)
{
    return Forecast::compute(drive.days.days(), referenceDay);
}

// The facts of the drives in index from the forecast's windows of Laufwerke, appended to facts: the short
// window for every drive; the days before it only where it holds a cleanup, and only when some drive has
// one, so that a fleet without cleanups reads no more than the short window.
void readWindows(const RecordingReader &reader, const QDate &referenceDay, DriveIndex &index,
                 std::vector<DriveFacts> &facts)
{
    const QDate shortStart = referenceDay.addDays(1 - Forecast::shortWindowDays);
    reader.windowRecordings(shortStart, referenceDay, [&index](const RecordingReader::DriveRecording &recording) {
        if (Drive *drive = index.find(recording.serverId, recording.letter))
            drive->days.add(recording.values, recording.time);
    });

    const size_t first = facts.size();
    facts.reserve(first + index.drives.size());
    bool longWindows = false;
    for (Drive &drive : index.drives) {
        DayQuery::queryCalcFields(drive.latest);
        facts.push_back(DriveFacts{std::move(drive.latest), forecastOf(drive, referenceDay), drive.serverId});
        drive.wantsLongWindow = facts.back().forecast.wantsLongWindow();
        longWindows = longWindows || drive.wantsLongWindow;
    }
    if (!longWindows)
        return;
    reader.windowRecordings(referenceDay.addDays(1 - Forecast::windowDays), shortStart.addDays(-1),
                            [&index](const RecordingReader::DriveRecording &recording) {
        Drive *drive = index.find(recording.serverId, recording.letter);
        if (drive && drive->wantsLongWindow)
            drive->days.add(recording.values, recording.time);
    });
    for (size_t i = 0; i < index.drives.size(); ++i) {
        if (index.drives[i].wantsLongWindow)
            facts[first + i].forecast = forecastOf(index.drives[i], referenceDay);
    }
}

} // namespace

OverviewQuery::OverviewQuery(Database &database, Path path)
    : m_database(database)
    , m_path(path)
{
}

std::vector<DriveFacts> OverviewQuery::run(const QDate &referenceDay)
{
    const SchemaState schema = SchemaState::read(m_database);
    m_upgradeHint = schema.upgradeHint();
    const RecordingReader reader(m_database);
    std::vector<DriveFacts> facts;
    DriveIndex index;
    const auto keep = [&index](const RecordingReader::DriveRow &row) { keepLatest(index, row); };
    if (schema.hasDriveTable() && m_path == Path::Fastest) {
        readDriveTable(reader, referenceDay, facts);
        reader.latestRecordingsOfDrivesRecordedAfter(referenceDay, keep);
    } else {
        reader.latestRecordings(referenceDay, keep);
    }
    if (!index.drives.empty())
        readWindows(reader, referenceDay, index, facts);
    // One order whatever the path and the engine's plan: what lists them unsorted (the metrics) stays alike.
    std::sort(facts.begin(), facts.end(), [](const DriveFacts &a, const DriveFacts &b) {
        return a.serverId != b.serverId ? a.serverId < b.serverId : a.latest.letter < b.latest.letter;
    });
    return facts;
}
