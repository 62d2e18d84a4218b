#include "recordingreader.h"

#include "database.h"
#include "drivetabledays.h"
#include "lastofday.h"
#include "resultrow.h"
#include "tools.h"

#include <QStringBuilder>

namespace {

// The columns of a recording with its machine's name, in the order of the day query's text; the overview's
// reads add the machine's ID and, from Laufwerksstand, the kept days.
enum RecordingColumn { ServerColumn, DayColumn, TimeColumn, LetterColumn, CapacityColumn, FreeColumn, ServerIdColumn,
                       DaysColumn, OutcomeColumn, FirstDayColumn, StartColumn, CleanupsColumn, SpikesColumn,
                       DaysLeftColumn, EarlyDaysLeftColumn, LateDaysLeftColumn, TrendColumn, SteepestColumn,
                       FlattestColumn, CurvedColumn, BeyondHorizonColumn, StepColumn, StepDaysColumn,
                       StepsFittingColumn, CapacityChangeColumn };

// A recording of Laufwerke without its machine's name: the machine's ID, then the day query's columns.
enum DriveColumn { DriveServerIdColumn, DriveDayColumn, DriveTimeColumn, DriveLetterColumn, DriveCapacityColumn,
                   DriveFreeColumn };
const QString driveColumns = QStringLiteral(
    "Laufwerke.ServerID, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, Laufwerke.Kapazitaet, Laufwerke.Frei");

// The columns of RecordingColumn up to the machine's ID, of table (Laufwerke or Laufwerksstand) joined to Server.
QString recordingColumns(const QString &table)
{
    return QStringLiteral("Server.Server, %1.Datum, %1.Zeit, %1.Laufwerk, %1.Kapazitaet, %1.Frei, %1.ServerID").arg(table);
}
const QString laufwerke = QStringLiteral("Laufwerke");

// One drive's recordings of a range of days, in the order of the days, through the index on
// (ServerID, Laufwerk, Datum).
const QString driveQuery = QStringLiteral("SELECT ") + driveColumns
    + QStringLiteral(" FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID"
                     " WHERE Server.Server = ? AND Laufwerke.Laufwerk = ? AND Laufwerke.Datum BETWEEN ? AND ?"
                     " ORDER BY Laufwerke.Datum");

// The recordings of the days in Letzte (ServerID, Laufwerk, Datum) with their machines' names.
const QString latestRecordingsQuery = QStringLiteral(" SELECT ") + recordingColumns(laufwerke)
    + QStringLiteral(" FROM Letzte INNER JOIN Server ON Server.ID = Letzte.ServerID"
                     " INNER JOIN Laufwerke ON Laufwerke.ServerID = Letzte.ServerID"
                     " AND Laufwerke.Laufwerk = Letzte.Laufwerk AND Laufwerke.Datum = Letzte.Datum");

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
    ")") + latestRecordingsQuery;

// The drives recorded after the reference day (an overview of the past): their last day on or before it
// through the index on machine, letter and day, and that day's recordings, as latestQuery gives them.
const QString pastLatestQuery = QStringLiteral(
    "WITH Letzte (ServerID, Laufwerk, Datum) AS MATERIALIZED ("
    " SELECT Laufwerksstand.ServerID, Laufwerksstand.Laufwerk, (SELECT Laufwerke.Datum FROM Laufwerke"
    "  WHERE Laufwerke.ServerID = Laufwerksstand.ServerID AND Laufwerke.Laufwerk = Laufwerksstand.Laufwerk"
    "  AND Laufwerke.Datum <= ? ORDER BY Laufwerke.Datum DESC LIMIT 1)"
    " FROM Laufwerksstand WHERE Laufwerksstand.Datum > ?"
    ")") + latestRecordingsQuery;

// The rows of Laufwerksstand whose latest recording is after the reference day (the second value), in the
// columns of RecordingColumn; the days only where they reach back over the forecast's short window up to the
// reference day (the first value is the latest day for which they do), else NULL.
const QString recordedAfterQuery = QStringLiteral("SELECT ") + recordingColumns(QStringLiteral("Laufwerksstand"))
    + QStringLiteral(", CASE WHEN Laufwerksstand.Datum <= ? THEN Laufwerksstand.Tage END"
                     " FROM Laufwerksstand INNER JOIN Server ON Server.ID = Laufwerksstand.ServerID"
                     " WHERE Laufwerksstand.Datum > ?");

// The rows of Laufwerksstand whose latest recording is on or before the reference day, in the columns of
// RecordingColumn.
const QString driveTableQuery = QStringLiteral("SELECT ") + recordingColumns(QStringLiteral("Laufwerksstand"))
    + QStringLiteral(", Laufwerksstand.Tage FROM Laufwerksstand INNER JOIN Server ON Server.ID = Laufwerksstand.ServerID"
                     " WHERE Laufwerksstand.Datum <= ?");

// The kept forecast of a row of Laufwerksstand as of the reference day by the method; a kept value outside
// the method's outcomes or starts is no kept forecast.
const QString keptJoin = QStringLiteral(
    " FROM Laufwerksstand INNER JOIN Server ON Server.ID = Laufwerksstand.ServerID"
    " LEFT JOIN Prognosen ON Prognosen.ServerID = Laufwerksstand.ServerID"
    " AND Prognosen.Laufwerk = Laufwerksstand.Laufwerk AND Prognosen.Datum = Laufwerksstand.Datum"
    " AND Prognosen.Datum = ? AND Prognosen.Methode = ?"
    " AND Prognosen.Ergebnis BETWEEN 0 AND ? AND Prognosen.Beginn BETWEEN 0 AND ?"
    " WHERE Laufwerksstand.Datum <= ?");

// The narrow row of each drive: its latest recording and its kept forecast in the columns of RecordingColumn
// from OutcomeColumn on (DaysColumn is NULL), without the days, which SQLite's index on the recording's
// columns then need not read.
const QString keptDriveTableQuery = QStringLiteral("SELECT ") + recordingColumns(QStringLiteral("Laufwerksstand"))
    + QStringLiteral(", NULL, Prognosen.Ergebnis, Prognosen.ErsterTag, Prognosen.Beginn, Prognosen.Bereinigungen,"
                     " Prognosen.Ausreisser, Prognosen.TageBisVoll, Prognosen.TageFruehestens, Prognosen.TageSpaetestens,"
                     " Prognosen.Trend, Prognosen.TrendSteilste, Prognosen.TrendFlachste, Prognosen.Beschleunigt,"
                     " Prognosen.Unabsehbar, Prognosen.Stufe, Prognosen.StufeTage, Prognosen.StufenPassen,"
                     " Prognosen.Wechseltag") + keptJoin;

// The rows of the same read that have no kept forecast, with their days, in the columns of driveTableQuery.
const QString unkeptDaysQuery = QStringLiteral("SELECT ") + recordingColumns(QStringLiteral("Laufwerksstand"))
    + QStringLiteral(", Laufwerksstand.Tage") + keptJoin + QStringLiteral(" AND Prognosen.ServerID IS NULL");

// Every recording of a range of days, through the index on the day.
const QString windowQuery = QStringLiteral("SELECT ") + driveColumns
    + QStringLiteral(" FROM Laufwerke WHERE Laufwerke.Datum BETWEEN ? AND ?");

// Day zero of the system's date-time values: no recording lies before it.
const QDate firstPossibleDay(1899, 12, 30);

const QString dayQueryFailure = QStringLiteral("Die Abfrage ist fehlgeschlagen");
const QString historyFailure = QStringLiteral("Der Verlauf des Laufwerks konnte nicht gelesen werden");
const QString earlierFailure = QStringLiteral("Die Aufzeichnungen der Vortage konnten nicht gelesen werden");
const QString overviewFailure = QStringLiteral("Die Übersicht konnte nicht gelesen werden");
const QString schemaFailure = QStringLiteral("Das Schema der Datenbank konnte nicht gelesen werden");
const QString fileCountFailure = QStringLiteral("Die Dateizahlen konnten nicht gelesen werden");

// A recording with its machine's name of the columns of RecordingColumn; no share.
DayRow dayRowOf(const ResultRow &row)
{
    return DayRow{row.text(ServerColumn), row.date(DayColumn), row.time(TimeColumn), row.text(LetterColumn),
                  row.integer(CapacityColumn), row.integer(FreeColumn), std::nullopt, std::nullopt};
}

// A recording of the columns of DriveColumn.
RecordingReader::DriveRecording driveRecordingOf(const ResultRow &row)
{
    return {row.integer(DriveServerIdColumn).value_or(0), row.utf8(DriveLetterColumn),
            DriveDay{row.date(DriveDayColumn), row.integer(DriveCapacityColumn), row.integer(DriveFreeColumn)},
            row.time(DriveTimeColumn)};
}

// The kept forecast of the columns of RecordingColumn from OutcomeColumn on, as of the row's day.
Forecast::Kept keptForecastOf(const ResultRow &row, const QDate &day)
{
    const auto count = [&row](int column) { return std::optional<int>(row.integer(column)); };
    Forecast::Kept kept;
    kept.outcome = Forecast::Outcome(row.integer(OutcomeColumn).value_or(0));
    kept.pickedDay = day;
    kept.firstDay = row.date(FirstDayColumn);
    kept.start = Forecast::Start(row.integer(StartColumn).value_or(0));
    kept.cleanups = int(row.integer(CleanupsColumn).value_or(0));
    kept.spikes = int(row.integer(SpikesColumn).value_or(0));
    kept.daysLeft = count(DaysLeftColumn);
    kept.earlyDaysLeft = count(EarlyDaysLeftColumn);
    kept.lateDaysLeft = count(LateDaysLeftColumn);
    kept.slopePerDay = row.real(TrendColumn).value_or(0.0);
    kept.steepestSlope = row.real(SteepestColumn).value_or(0.0);
    kept.flattestSlope = row.real(FlattestColumn).value_or(0.0);
    kept.curved = row.integer(CurvedColumn).value_or(0) != 0;
    kept.beyondHorizon = row.integer(BeyondHorizonColumn).value_or(0) != 0;
    if (const std::optional<double> step = row.real(StepColumn))
        kept.steps = Forecast::Steps{*step, int(row.integer(StepDaysColumn).value_or(0)),
                                     int(row.integer(StepsFittingColumn).value_or(0))};
    kept.capacityChangeDay = row.date(CapacityChangeColumn);
    return kept;
}

// An SQL list of count placeholders: "?, ?, ?".
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Whether a truth value as the engine writes it is true: PostgreSQL writes "t", SQLite 1.
bool isTrue(QByteArrayView value)
{
    return value == "t" || value == "1";
}

} // namespace

void RecordingReader::DriveRow::days(const QDate &firstDay, DriveDays &days) const
{
    drivetabledays::parse(m_days, latest.day, firstDay, days);
}

RecordingReader::RecordingReader(Database &database)
    : m_database(database)
{
}

QStringList RecordingReader::dayQueryLines(const QDate &day)
{
    return {
        QStringLiteral("SELECT Server.Server, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, "
                       "Laufwerke.Kapazitaet, Laufwerke.Frei"),
        QStringLiteral("FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID"),
        QStringLiteral("WHERE (((Laufwerke.Datum)=%1))").arg(tools::SqlDateLiteral(day)),
        QStringLiteral("order by server,datum,laufwerk"),
    };
}

std::vector<DayRow> RecordingReader::dayRows(const QDate &day) const
{
    // The rows are copied out as they come, straight from the engine; nothing is kept open afterwards.
    std::vector<DayRow> rows;
    m_database.readRows(dayQueryLines(day).join(QLatin1Char('\n')), {}, [&rows](const ResultRow &row) {
        rows.push_back(dayRowOf(row));
    }, dayQueryFailure);
    return rows;
}

DriveDays RecordingReader::driveDays(const QString &machine, const QString &letter, const QDate &from,
                                     const QDate &to) const
{
    LastOfDay days;
    m_database.readRows(driveQuery, {machine, letter, from.isValid() ? from : firstPossibleDay, to},
                        [&days](const ResultRow &row) {
        const DriveRecording recording = driveRecordingOf(row);
        days.add(recording.values, recording.time);
    }, historyFailure);
    return days.days();
}

void RecordingReader::recordingsOn(const std::vector<QDate> &days, const DayRowHandler &onRow) const
{
    QVariantList values;
    for (const QDate &day : days)
        values << day;
    const QString query = QStringLiteral("SELECT ") % recordingColumns(laufwerke)
        % QStringLiteral(" FROM Laufwerke INNER JOIN Server ON Server.ID = Laufwerke.ServerID"
                         " WHERE Laufwerke.Datum IN (") % placeholders(values.size()) % QLatin1Char(')');
    m_database.readRows(query, values, [&onRow](const ResultRow &row) { onRow(dayRowOf(row)); }, earlierFailure);
}

void RecordingReader::latestRecordings(const QDate &referenceDay, const DriveRowHandler &onRow) const
{
    readDriveRows(latestQuery, {referenceDay}, Table::Laufwerke, onRow);
}

void RecordingReader::latestRecordingsOfDrivesRecordedAfter(const QDate &referenceDay,
                                                            const DriveRowHandler &onRow) const
{
    readDriveRows(pastLatestQuery, {referenceDay, referenceDay}, Table::Laufwerke, onRow);
}

void RecordingReader::driveTableRowsRecordedAfter(const QDate &referenceDay, const DriveRowHandler &onRow) const
{
    const QDate keptDaysReach = referenceDay.addDays(Forecast::windowDays - Forecast::shortWindowDays);
    readDriveRows(recordedAfterQuery, {keptDaysReach, referenceDay}, Table::Laufwerksstand, onRow);
}

void RecordingReader::driveTableRows(const QDate &referenceDay, KeptForecasts kept, const DriveRowHandler &onRow) const
{
    if (kept == KeptForecasts::Ignored) {
        readDriveRows(driveTableQuery, {referenceDay}, Table::Laufwerksstand, onRow);
        return;
    }
    m_database.readRows(keptDriveTableQuery, keptValues(referenceDay), [&onRow](const ResultRow &row) {
        DriveRow drive;
        drive.serverId = row.integer(ServerIdColumn).value_or(0);
        drive.letter = row.utf8(LetterColumn);
        drive.latest = dayRowOf(row);
        if (!row.isNull(OutcomeColumn))
            drive.kept = keptForecastOf(row, drive.latest.day);
        onRow(drive);
    }, overviewFailure);
}

void RecordingReader::unkeptDriveTableRows(const QDate &referenceDay, const DriveRowHandler &onRow) const
{
    readDriveRows(unkeptDaysQuery, keptValues(referenceDay), Table::Laufwerksstand, onRow);
}

QVariantList RecordingReader::keptValues(const QDate &referenceDay)
{
    return {referenceDay, Forecast::methodVersion, int(Forecast::Outcome::FullOn), int(Forecast::Start::PaceChange),
            referenceDay};
}

qint64 RecordingReader::driveTableSize() const
{
    qint64 size = 0;
    m_database.readRows(QStringLiteral("SELECT count(*) FROM Laufwerksstand"), {}, [&size](const ResultRow &row) {
        size = row.integer(0).value_or(0);
    }, overviewFailure);
    return size;
}

void RecordingReader::windowRecordings(const QDate &from, const QDate &to, const RecordingHandler &onRecording) const
{
    m_database.readRows(windowQuery, {from, to}, [&onRecording](const ResultRow &row) {
        onRecording(driveRecordingOf(row));
    }, overviewFailure);
}

RecordingReader::DriveTableAccess RecordingReader::driveTableAccess() const
{
    const QString query = m_database.engine() == Database::Engine::SQLite
        ? QStringLiteral("SELECT count(*) FILTER (WHERE lower(name) <> 'prognosen') = 2,"
                         " count(*) FILTER (WHERE lower(name) <> 'prognosen') = 2,"
                         " count(*) FILTER (WHERE lower(name) = 'prognosen') = 1 FROM sqlite_master WHERE type = 'table'"
                         " AND lower(name) IN ('schemaversion', 'laufwerksstand', 'prognosen')")
        : QStringLiteral("SELECT to_regclass('laufwerksstand') IS NOT NULL AND to_regclass('schemaversion') IS NOT NULL,"
                         " coalesce(has_table_privilege(to_regclass('laufwerksstand'), 'SELECT')"
                         " AND has_table_privilege(to_regclass('schemaversion'), 'SELECT'), false),"
                         " coalesce(has_table_privilege(to_regclass('prognosen'), 'SELECT'), false)");
    DriveTableAccess access;
    m_database.readRows(query, {}, [&access](const ResultRow &row) {
        access.present = isTrue(row.utf8(0));
        access.readable = isTrue(row.utf8(1));
        access.forecastsReadable = isTrue(row.utf8(2));
    }, schemaFailure);
    return access;
}

std::optional<qint64> RecordingReader::schemaVersion() const
{
    std::optional<qint64> version;
    m_database.readRows(QStringLiteral("SELECT max(Version) FROM Schemaversion"), {},
                        [&version](const ResultRow &row) { version = row.integer(0); }, schemaFailure);
    return version;
}

bool RecordingReader::driveTableIncomplete() const
{
    bool incomplete = false;
    const auto read = [this, &incomplete](const QString &query) {
        m_database.readRows(query, {}, [&incomplete](const ResultRow &row) {
            incomplete = incomplete || isTrue(row.utf8(0));
        }, schemaFailure);
    };
    read(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Laufwerksstand)"
                        " AND EXISTS (SELECT 1 FROM Laufwerke WHERE Laufwerk IS NOT NULL)"));
    if (m_database.engine() != Database::Engine::SQLite)
        return incomplete;
    bool collecting = false;
    m_database.readRows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                                       " AND name = 'Laufwerksstand_Sammeln'"), {},
                        [&collecting](const ResultRow &row) { collecting = row.integer(0).value_or(0) > 0; },
                        schemaFailure);
    if (collecting)
        read(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Laufwerksstand_Sammeln)"));
    return incomplete;
}

bool RecordingReader::fileCountsReadable() const
{
    const QString query = m_database.engine() == Database::Engine::SQLite
        ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'dateizahlen'")
        : QStringLiteral("SELECT coalesce(has_table_privilege(to_regclass('dateizahlen'), 'SELECT'), false)");
    bool readable = false;
    m_database.readRows(query, {}, [&readable](const ResultRow &row) { readable = isTrue(row.utf8(0)); },
                        schemaFailure);
    return readable;
}

void RecordingReader::fileCountsOn(const std::vector<QDate> &days, const FileCountHandler &onCount) const
{
    QVariantList values;
    for (const QDate &day : days)
        values << day;
    const QString query = QStringLiteral("SELECT z.ServerID, z.Laufwerk, z.Datum, z.Zeit, z.Dateien, z.DateienFrei,"
                                         " Server.Server FROM Dateizahlen z INNER JOIN Server ON Server.ID = z.ServerID"
                                         " WHERE z.Datum IN (") % placeholders(values.size()) % QLatin1Char(')');
    m_database.readRows(query, values, [&onCount](const ResultRow &row) {
        const std::optional<FileCounts> files = fileCounts(row.integer(4).value_or(0), row.integer(5).value_or(0));
        if (files)
            onCount(FileCountRow{row.integer(0).value_or(0), row.text(6), row.utf8(1), row.date(2), row.time(3),
                                 *files});
    }, fileCountFailure);
}

void RecordingReader::readDriveRows(const QString &query, const QVariantList &values, Table table,
                                    const DriveRowHandler &onRow) const
{
    const bool withDays = table == Table::Laufwerksstand;
    m_database.readRows(query, values, [&onRow, withDays](const ResultRow &row) {
        DriveRow drive;
        drive.serverId = row.integer(ServerIdColumn).value_or(0);
        drive.letter = row.utf8(LetterColumn);
        drive.latest = dayRowOf(row);
        if (withDays && !row.isNull(DaysColumn)) {
            drive.m_days = row.utf8(DaysColumn);
            drive.m_hasDays = true;
        }
        onRow(drive);
    }, overviewFailure);
}
