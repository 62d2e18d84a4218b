#include "overviewquery.h"

#include "dayquery.h"
#include "drivetabledays.h"
#include "lastofday.h"
#include "parallelforecasts.h"
#include "recordingreader.h"
#include "schemastate.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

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

// A drive-table row whose forecast is still to be computed: its fact's place and its kept days.
struct PendingForecast
{
    size_t fact;
    QByteArray days;
    QDate latestDay;
};

// Each thread's buffer of days, kept across the forecasts it computes.
DriveDays &dayBuffer()
{
    thread_local DriveDays days;
    return days;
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

// The days of the drives read without a kept forecast, found by machine and letter. A drive that changed in
// between keeps no days: it has too few recordings until the next read.
void readUnkeptDays(const RecordingReader &reader, const QDate &referenceDay, const std::vector<DriveFacts> &facts,
                    std::vector<PendingForecast> &pending)
{
    QHash<std::pair<qint64, QString>, size_t> byDrive;
    byDrive.reserve(qsizetype(pending.size()));
    for (size_t i = 0; i < pending.size(); ++i) {
        const DriveFacts &drive = facts[pending[i].fact];
        byDrive.insert({drive.serverId, drive.latest.letter}, i);
    }
    reader.unkeptDriveTableRows(referenceDay, [&](const RecordingReader::DriveRow &row) {
        const auto found = byDrive.constFind({row.serverId, row.latest.letter});
        if (found != byDrive.constEnd() && pending[*found].latestDay == row.latest.day)
            pending[*found].days = row.daysText().toByteArray();
    });
}

// The facts of the drive table's drives recorded by the reference day, one row each: a kept forecast as it is,
// the others computed from their days on every core once the rows are read. The vector is sized first:
// growing it moves every fact made so far. Returns whether the table holds drives recorded after the
// reference day (or changed while it was read).
bool readDriveTable(const RecordingReader &reader, const QDate &referenceDay, RecordingReader::KeptForecasts kept,
                    std::vector<DriveFacts> &facts)
{
    const size_t size = size_t(reader.driveTableSize());
    facts.reserve(size);
    std::vector<PendingForecast> pending;
    reader.driveTableRows(referenceDay, kept, [&](const RecordingReader::DriveRow &row) {
        DayRow latest = row.latest;
        DayQuery::queryCalcFields(latest);
        if (!row.kept)
            pending.push_back(PendingForecast{facts.size(), row.daysText().toByteArray(), row.latest.day});
        facts.push_back(DriveFacts{std::move(latest), Forecast::fromKept(row.kept.value_or(Forecast::Kept())),
                                   row.serverId});
    });
    if (kept == RecordingReader::KeptForecasts::Read && !pending.empty())
        readUnkeptDays(reader, referenceDay, facts, pending);
    parallelforecasts::run(pending.size(), [&](size_t i) {
        const PendingForecast &drive = pending[i];
        facts[drive.fact].forecast = drivetabledays::forecast(drive.days, drive.latestDay, referenceDay, dayBuffer());
    });
    return facts.size() != size;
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
    for (Drive &drive : index.drives) {
        DayQuery::queryCalcFields(drive.latest);
        facts.push_back(DriveFacts{std::move(drive.latest), Forecast::fromKept(Forecast::Kept()), drive.serverId});
    }
    parallelforecasts::run(index.drives.size(), [&](size_t i) {
        facts[first + i].forecast = forecastOf(index.drives[i], referenceDay);
        index.drives[i].wantsLongWindow = facts[first + i].forecast.wantsLongWindow();
    });
    const bool longWindows = std::any_of(index.drives.begin(), index.drives.end(),
                                         [](const Drive &drive) { return drive.wantsLongWindow; });
    if (!longWindows)
        return;
    reader.windowRecordings(referenceDay.addDays(1 - Forecast::windowDays), shortStart.addDays(-1),
                            [&index](const RecordingReader::DriveRecording &recording) {
        Drive *drive = index.find(recording.serverId, recording.letter);
        if (drive && drive->wantsLongWindow)
            drive->days.add(recording.values, recording.time);
    });
    parallelforecasts::run(index.drives.size(), [&](size_t i) {
        if (index.drives[i].wantsLongWindow)
            facts[first + i].forecast = forecastOf(index.drives[i], referenceDay);
    });
}

// Gives each drive the file counts recorded with its latest recording, where they were: the counts of the
// latest days are read at once and matched by machine, letter, day and time; of two at one time the one with
// fewer free files. A fleet without counts reads one empty result.
void addFileCounts(const RecordingReader &reader, std::vector<DriveFacts> &facts)
{
    using Key = std::tuple<qint64, QString, QDate, QTime>;
    std::set<QDate> latestDays;
    for (const DriveFacts &drive : facts)
        latestDays.insert(drive.latest.day);
    if (latestDays.empty())
        return;
    const std::vector<QDate> days(latestDays.begin(), latestDays.end());
    std::vector<std::pair<Key, FileCounts>> counts;
    reader.fileCountsOn(days, [&counts](const RecordingReader::FileCountRow &row) {
        counts.emplace_back(Key{row.serverId, QString::fromUtf8(row.letter), row.day, row.time}, row.files);
    });
    if (counts.empty())
        return;
    std::map<Key, size_t> byRecording;
    for (size_t i = 0; i < facts.size(); ++i) {
        const DayRow &latest = facts[i].latest;
        byRecording.emplace(Key{facts[i].serverId, latest.letter, latest.day, latest.time}, i);
    }
    for (const auto &[key, files] : counts) {
        const auto found = byRecording.find(key);
        if (found == byRecording.end())
            continue;
        std::optional<FileCounts> &kept = facts[found->second].latest.files;
        if (!kept || files.free < kept->free)
            kept = files;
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
    if (schema.hasDriveTable() && m_path != Path::Laufwerke) {
        const bool recordedAfter = readDriveTable(reader, referenceDay, schema.hasKeptForecasts() && m_path == Path::Fastest
                                                  ? RecordingReader::KeptForecasts::Read
                                                  : RecordingReader::KeptForecasts::Ignored, facts);
        // As of the latest day, every drive came from the table: nothing was recorded after it.
        if (recordedAfter)
            reader.latestRecordingsOfDrivesRecordedAfter(referenceDay, keep);
    } else {
        reader.latestRecordings(referenceDay, keep);
    }
    if (!index.drives.empty())
        readWindows(reader, referenceDay, index, facts);
    if (reader.fileCountsReadable())
        addFileCounts(reader, facts);
    // One order whatever the path and the engine's plan: what lists them unsorted (the metrics) stays alike.
    std::sort(facts.begin(), facts.end(), [](const DriveFacts &a, const DriveFacts &b) {
        return a.serverId != b.serverId ? a.serverId < b.serverId : a.latest.letter < b.latest.letter;
    });
    return facts;
}
