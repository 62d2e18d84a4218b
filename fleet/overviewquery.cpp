#include "overviewquery.h"

#include "database.h"
#include "dayquery.h"
#include "drivetabledays.h"
#include "resultrow.h"
#include "schemastate.h"

#include <QHash>
#include <algorithm>

namespace {

// The recordings of the days in Letzte (ServerID, Laufwerk, Datum) with their machines' names.
const QString latestRecordings = QStringLiteral(
    " SELECT Server.Server, Laufwerke.ServerID, Laufwerke.Laufwerk, Laufwerke.Datum, Laufwerke.Zeit,"
    " Laufwerke.Kapazitaet, Laufwerke.Frei"
    " FROM Letzte INNER JOIN Server ON Server.ID = Letzte.ServerID"
    " INNER JOIN Laufwerke ON Laufwerke.ServerID = Letzte.ServerID AND Laufwerke.Laufwerk = Letzte.Laufwerk"
    " AND Laufwerke.Datum = Letzte.Datum");

// Every drive letter of every machine by a skip through the index on (ServerID, Laufwerk, Datum): one
// look-up per letter, not one per recording. Then each drive's last day on or before the reference day,
// and that day's recordings.
const QString latestQuery = QStringLiteral(
    "WITH RECURSIVE Liste (ServerID, Laufwerk) AS ("
    " SELECT Server.ID, (SELECT Laufwerke.Laufwerk FROM Laufwerke WHERE Laufwerke.ServerID = Server.ID"
    "  AND Laufwerke.Laufwerk IS NOT NULL ORDER BY Laufwerke.Laufwerk LIMIT 1) FROM Server"
    " UNION ALL"
    " SELECT Liste.ServerID, (SELECT Laufwerke.Laufwerk FROM Laufwerke WHERE Laufwerke.ServerID = Liste.ServerID"
    "  AND Laufwerke.Laufwerk > Liste.Laufwerk ORDER BY Laufwerke.Laufwerk LIMIT 1)"
    " FROM Liste WHERE Liste.Laufwerk IS NOT NULL"
    "), Letzte (ServerID, Laufwerk, Datum) AS ("
    " SELECT Liste.ServerID, Liste.Laufwerk, (SELECT Laufwerke.Datum FROM Laufwerke"
    "  WHERE Laufwerke.ServerID = Liste.ServerID AND Laufwerke.Laufwerk = Liste.Laufwerk AND Laufwerke.Datum <= ?"
    "  ORDER BY Laufwerke.Datum DESC LIMIT 1)"
    " FROM Liste WHERE Liste.Laufwerk IS NOT NULL"
    ")") + latestRecordings;
enum LatestColumn { ServerColumn, ServerIdColumn, LetterColumn, DayColumn, TimeColumn, CapacityColumn, FreeColumn,
                    DaysColumn };

// The drive table's rows of drives whose latest recording is on or before the reference day: each holds
// what the overview needs, the forecast's days in DaysColumn.
const QString driveTableQuery = QStringLiteral(
    "SELECT Server.Server, Laufwerksstand.ServerID, Laufwerksstand.Laufwerk, Laufwerksstand.Datum,"
    " Laufwerksstand.Zeit, Laufwerksstand.Kapazitaet, Laufwerksstand.Frei, Laufwerksstand.Tage"
    " FROM Laufwerksstand INNER JOIN Server ON Server.ID = Laufwerksstand.ServerID"
    " WHERE Laufwerksstand.Datum <= ?");

// The drives recorded after the reference day (an overview of the past): their last day on or before it
// through the index on machine, letter and day, and that day's recordings, as latestQuery gives them.
const QString pastLatestQuery = QStringLiteral(
    "WITH Letzte (ServerID, Laufwerk, Datum) AS MATERIALIZED ("
    " SELECT Laufwerksstand.ServerID, Laufwerksstand.Laufwerk, (SELECT Laufwerke.Datum FROM Laufwerke"
    "  WHERE Laufwerke.ServerID = Laufwerksstand.ServerID AND Laufwerke.Laufwerk = Laufwerksstand.Laufwerk"
    "  AND Laufwerke.Datum <= ? ORDER BY Laufwerke.Datum DESC LIMIT 1)"
    " FROM Laufwerksstand WHERE Laufwerksstand.Datum > ?"
    ")") + latestRecordings;

// The recordings of the forecast's window.
const QString windowQuery = QStringLiteral(
    "SELECT ServerID, Laufwerk, Datum, Zeit, Kapazitaet, Frei FROM Laufwerke WHERE Datum BETWEEN ? AND ?");
enum WindowColumn { WindowServerId, WindowLetter, WindowDay, WindowTime, WindowCapacity, WindowFree };

// A drive as it is being read: its latest recording and the last recording of each day of the window.
struct Drive
{
    qint64 serverId;
    QByteArray letter;          // as the engine gives it, to match the window's rows without conversion
    DayRow latest;
    DriveDays days;
    QVector<QTime> times;       // the time of each entry of days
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
        drives.push_back(Drive{serverId, letter.toByteArray(), {}, {}, {}, false});
        drives.back().days.reserve(Forecast::shortWindowDays);
        drives.back().times.reserve(Forecast::shortWindowDays);
        return drives.back();
    }

private:
    QHash<qint64, QVector<int>> m_byServer;
};

// Keeps the later of two recordings of one day.
void addRecording(Drive &drive, const ResultRow &row)
{
    const QDate day = row.date(WindowDay);
    const QTime time = row.time(WindowTime);
    const DriveDay recording{day, row.integer(WindowCapacity), row.integer(WindowFree)};
    // The rows come mostly in the order of the days: a later day is appended at once, and a day's earlier
    // recording is near the end.
    if (drive.days.isEmpty() || drive.days.last().day < day) {
        drive.days.append(recording);
        drive.times.append(time);
        return;
    }
    for (qsizetype i = drive.days.size() - 1; i >= 0; --i) {
        if (drive.days[i].day == day) {
            if (time > drive.times[i]) {
                drive.days[i] = recording;
                drive.times[i] = time;
            }
            return;
        }
    }
    drive.days.append(recording);
    drive.times.append(time);
}

// Sorts the days alone: the times serve only to pick a day's last recording, and the long window's earlier
// days never meet a day of the short window.
Forecast forecastOf(Drive &drive, const QDate &referenceDay)
{
    std::sort(drive.days.begin(), drive.days.end(), [](const DriveDay &a, const DriveDay &b) { return a.day < b.day; });
    return Forecast::compute(drive.days, referenceDay);
}

// The forecast of a drive-table row from its days as the window queries would give them: the short
// window's days, and all of the long window where that forecast asks for them. days is a buffer kept
// across the rows.
Forecast forecastOfRow(const ResultRow &row, const QDate &latestDay, const QDate &referenceDay, DriveDays &days)
{
    const QByteArrayView text = row.utf8(DaysColumn);
    drivetabledays::parse(text, latestDay, referenceDay.addDays(1 - Forecast::shortWindowDays), days);
    const Forecast shortForecast = Forecast::compute(days, referenceDay);
    if (!shortForecast.wantsLongWindow())
        return shortForecast;
    drivetabledays::parse(text, latestDay, referenceDay.addDays(1 - Forecast::windowDays), days);
    return Forecast::compute(days, referenceDay);
}

// A latest recording of latestQuery's columns.
DayRow latestOf(const ResultRow &row)
{
    return DayRow{row.text(ServerColumn), row.date(DayColumn), row.time(TimeColumn), row.text(LetterColumn),
                  DayQuery::megabytes(row, CapacityColumn), DayQuery::megabytes(row, FreeColumn), std::nullopt};
}

// Keeps each drive's latest recording of the rows of latestQuery's columns.
void readLatest(Database &database, const QString &query, const QVariantList &values, DriveIndex &index,
                const QString &failure)
{
    database.readRows(query, values, [&index](const ResultRow &row) {
        const qint64 serverId = row.integer(ServerIdColumn).value_or(0);
        Drive *drive = index.find(serverId, row.utf8(LetterColumn));
        if (drive && row.time(TimeColumn) <= drive->latest.zeit)
            return;
        if (!drive)
            drive = &index.add(serverId, row.utf8(LetterColumn));
        drive->latest = latestOf(row);
    }, failure);
}

// The facts of the drive table's drives recorded by the reference day, one row each. The vector is sized
// first: growing it moves every fact made so far.
void readDriveTable(Database &database, const QDate &referenceDay, std::vector<DriveFacts> &facts,
                    const QString &failure)
{
    database.readRows(QStringLiteral("SELECT count(*) FROM Laufwerksstand"), {}, [&facts](const ResultRow &row) {
        facts.reserve(size_t(row.integer(0).value_or(0)));
    }, failure);
    DriveDays days;
    database.readRows(driveTableQuery, {referenceDay}, [&](const ResultRow &row) {
        DayRow latest = latestOf(row);
        DayQuery::queryCalcFields(latest);
        Forecast forecast = forecastOfRow(row, latest.datum, referenceDay, days);
        facts.push_back(DriveFacts{std::move(latest), std::move(forecast), row.integer(ServerIdColumn).value_or(0)});
    }, failure);
}

// The facts of the drives in index from the forecast's windows of Laufwerke, appended to facts: the short
// window for every drive; the days before it only where it holds a cleanup, and only when some drive has
// one, so that a fleet without cleanups reads no more than the short window.
void readWindows(Database &database, const QDate &referenceDay, DriveIndex &index, std::vector<DriveFacts> &facts,
                 const QString &failure)
{
    const QDate shortStart = referenceDay.addDays(1 - Forecast::shortWindowDays);
    database.readRows(windowQuery, {shortStart, referenceDay}, [&index](const ResultRow &row) {
        if (Drive *drive = index.find(row.integer(WindowServerId).value_or(0), row.utf8(WindowLetter)))
            addRecording(*drive, row);
    }, failure);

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
    database.readRows(windowQuery, {referenceDay.addDays(1 - Forecast::windowDays), shortStart.addDays(-1)},
                      [&index](const ResultRow &row) {
        Drive *drive = index.find(row.integer(WindowServerId).value_or(0), row.utf8(WindowLetter));
        if (drive && drive->wantsLongWindow)
            addRecording(*drive, row);
    }, failure);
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
    const QString failure = QStringLiteral("Die Übersicht konnte nicht gelesen werden");
    const SchemaState schema = SchemaState::read(m_database);
    m_upgradeHint = schema.upgradeHint();
    std::vector<DriveFacts> facts;
    DriveIndex index;
    if (schema.hasDriveTable() && m_path == Path::Fastest) {
        readDriveTable(m_database, referenceDay, facts, failure);
        readLatest(m_database, pastLatestQuery, {referenceDay, referenceDay}, index, failure);
    } else {
        readLatest(m_database, latestQuery, {referenceDay}, index, failure);
    }
    if (!index.drives.empty())
        readWindows(m_database, referenceDay, index, facts, failure);
    // One order whatever the path and the engine's plan: what lists them unsorted (the metrics) stays alike.
    std::sort(facts.begin(), facts.end(), [](const DriveFacts &a, const DriveFacts &b) {
        return a.serverId != b.serverId ? a.serverId < b.serverId : a.latest.laufwerk < b.latest.laufwerk;
    });
    return facts;
}
