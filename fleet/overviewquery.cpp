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

// A drive as it is being read: its latest recording and the last recording of each day of the window; for a
// drive recorded after the reference day, the drive table's days where they hold the short window.
struct Drive
{
    qint64 serverId;
    QByteArray letter;          // as the engine gives it, to match the window's rows without conversion
    DayRow latest;
    LastOfDay days;
    bool wantsLongWindow = false;
    QByteArray keptDays;
    QDate keptDaysDay;          // the drive table's latest day; invalid where the short window is read
    bool recorded = false;      // whether latest is a recording by the reference day

    bool hasKeptDays() const { return keptDaysDay.isValid(); }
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
        drives.push_back(Drive{serverId, letter.toByteArray(), {}, {}, false, {}, {}, false});
        drives.back().days.reserve(Forecast::shortWindowDays);
        return drives.back();
    }

    // Drops the drives without a recording by the reference day.
    void keepRecorded()
    {
        drives.erase(std::remove_if(drives.begin(), drives.end(), [](const Drive &drive) { return !drive.recorded; }),
                     drives.end());
        m_byServer.clear();
        for (size_t i = 0; i < drives.size(); ++i)
            m_byServer[drives[i].serverId].append(int(i));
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

// Keeps recording as the drive's latest where it is the last of its latest day so far.
void keepRecording(Drive &drive, const DayRow &recording)
{
    if (drive.recorded && !LastOfDay::replaces(recording, drive.latest))
        return;
    drive.latest = recording;
    drive.recorded = true;
}

// Keeps each drive's latest recording of the rows that read gives: the last of its latest day.
void keepLatest(DriveIndex &index, const RecordingReader::DriveRow &row)
{
    Drive *drive = index.find(row.serverId, row.letter);
    keepRecording(drive ? *drive : index.add(row.serverId, row.letter), row.latest);
}

// The drives of the drive table recorded after the reference day (an overview of the past), with the table's
// days where they hold the short window, and each one's latest recording by the reference day: of those
// recorded on that day from its recordings (through the index on the day), of the others, only when there
// are any, through the index on machine, letter and day. Drives without a recording by then are dropped.
void readRecordedAfter(const RecordingReader &reader, const QDate &referenceDay, DriveIndex &index)
{
    reader.driveTableRowsRecordedAfter(referenceDay, [&index](const RecordingReader::DriveRow &row) {
        Drive &drive = index.add(row.serverId, row.letter);
        drive.latest = row.latest;      // its machine's name and letter; not yet a recording by the day
        if (row.hasDays()) {
            drive.keptDays = row.daysText().toByteArray();
            drive.keptDaysDay = row.latest.day;
        }
    });
    reader.windowRecordings(referenceDay, referenceDay, [&index](const RecordingReader::DriveRecording &recording) {
        if (Drive *drive = index.find(recording.serverId, recording.letter))
            keepRecording(*drive, DayRow{drive->latest.server, recording.values.day, recording.time,
                                         drive->latest.letter, recording.values.capacityMb,
                                         recording.values.freeMb, std::nullopt, std::nullopt});
    });
    if (std::all_of(index.drives.begin(), index.drives.end(), [](const Drive &drive) { return drive.recorded; }))
        return;
    reader.latestRecordingsOfDrivesRecordedAfter(referenceDay, [&index](const RecordingReader::DriveRow &row) {
        keepLatest(index, row);
    });
    index.keepRecorded();
}

// The short window's days of a drive from the drive table's days, up to the reference day, as the window's
// read of Laufwerke gives them (the last of each day; its time counts only against the same day's others).
void addKeptDays(Drive &drive, const QDate &shortStart, const QDate &referenceDay)
{
    DriveDays &days = dayBuffer();
    drivetabledays::parse(drive.keptDays, drive.keptDaysDay, shortStart, days);
    for (const DriveDay &day : days) {
        if (day.day <= referenceDay)
            drive.days.add(day, QTime());
    }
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
// window for every drive that has no kept days, and only when there is one; the days before it only where
// it holds a cleanup, and only when some drive has one, so that a fleet without cleanups reads no more than
// the short window.
void readWindows(const RecordingReader &reader, const QDate &referenceDay, DriveIndex &index,
                 std::vector<DriveFacts> &facts)
{
    const QDate shortStart = referenceDay.addDays(1 - Forecast::shortWindowDays);
    if (!std::all_of(index.drives.begin(), index.drives.end(), [](const Drive &drive) { return drive.hasKeptDays(); })) {
        reader.windowRecordings(shortStart, referenceDay, [&index](const RecordingReader::DriveRecording &recording) {
            Drive *drive = index.find(recording.serverId, recording.letter);
            if (drive && !drive->hasKeptDays())
                drive->days.add(recording.values, recording.time);
        });
    }

    const size_t first = facts.size();
    facts.reserve(first + index.drives.size());
    for (Drive &drive : index.drives) {
        DayQuery::queryCalcFields(drive.latest);
        facts.push_back(DriveFacts{std::move(drive.latest), Forecast::fromKept(Forecast::Kept()), drive.serverId});
    }
    parallelforecasts::run(index.drives.size(), [&](size_t i) {
        if (index.drives[i].hasKeptDays())
            addKeptDays(index.drives[i], shortStart, referenceDay);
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
    if (schema.hasDriveTable() && m_path != Path::Laufwerke) {
        const bool recordedAfter = readDriveTable(reader, referenceDay, schema.hasKeptForecasts() && m_path == Path::Fastest
                                                  ? RecordingReader::KeptForecasts::Read
                                                  : RecordingReader::KeptForecasts::Ignored, facts);
        // As of the latest day, every drive came from the table: nothing was recorded after it.
        if (recordedAfter)
            readRecordedAfter(reader, referenceDay, index);
    } else {
        reader.latestRecordings(referenceDay, [&index](const RecordingReader::DriveRow &row) { keepLatest(index, row); });
    }
    if (!index.drives.empty())
        readWindows(reader, referenceDay, index, facts);
    if (reader.fileCountsReadable())
        addFileCounts(reader, facts);
    // One order whatever the path and the engine's plan: what lists them unsorted (the metrics) stays alike.
    // The drive table's rows mostly come in it already, through its index.
    const auto byDrive = [](const DriveFacts &a, const DriveFacts &b) {
        return a.serverId != b.serverId ? a.serverId < b.serverId : a.latest.letter < b.latest.letter;
    };
    if (!std::is_sorted(facts.begin(), facts.end(), byDrive))
        std::sort(facts.begin(), facts.end(), byDrive);
    return facts;
}
