#pragma once

#include "dayrow.h"
#include "driveday.h"
#include "forecast.h"

#include <QByteArrayView>
#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class Database;
class ResultRow;

// The one reader of recordings: the only code of the fleet that knows the tables Server, Laufwerke,
// Laufwerksstand, Dateizahlen and Schemaversion and the kept forecasts of Prognosen (which ForecastKeeper writes),
// their columns and the SQL that reads them, and that maps their rows to DayRow, DriveDay and Forecast::Kept. Each read binds its values and throws DatabaseError with its own German message;
// a handler that receives rows does not read through the same connection again (PostgreSQL reads one
// result at a time).
//
// Usage:  RecordingReader reader(database);
//         const DriveDays days = reader.driveDays(machine, letter, from, to);
class RecordingReader
{
public:
    // A recording of a drive as the overview's reads give it; letter is the drive letter as the engine
    // gives it, valid only during the call that receives it, to match drives without conversion.
    struct DriveRecording
    {
        qint64 serverId;
        QByteArrayView letter;
        DriveDay values;
        QTime time;
    };
    // A drive's row of the overview's reads: its latest recording (server, letter, day, time, capacity, free
    // space; no share) and, for a row of Laufwerksstand, the days it keeps or the forecast kept for them.
    // Valid only during the call.
    class DriveRow
    {
    public:
        qint64 serverId = 0;
        QByteArrayView letter;
        DayRow latest;
        // The kept forecast as of the reference day by this program's method; where there is one, no days.
        std::optional<Forecast::Kept> kept;

        // The kept days on or after firstDay, oldest first, into days (empty for a row of Laufwerke alone).
        void days(const QDate &firstDay, DriveDays &days) const;
        // The kept days as Laufwerksstand writes them (drivetabledays).
        QByteArrayView daysText() const { return m_days; }
        // Whether the row brings the kept days: a row of Laufwerksstand does, of driveTableRowsRecordedAfter
        // only where they hold the forecast's short window up to the reference day.
        bool hasDays() const { return m_hasDays; }

    private:
        friend class RecordingReader;
        QByteArrayView m_days;
        bool m_hasDays = false;
    };
    // Whether the tables of the drive table's version are there, and whether this login may read them.
    struct DriveTableAccess
    {
        bool present = false;
        bool readable = false;
        bool forecastsReadable = false;   // the table of kept forecasts (version 3)
    };
    // The file counts of a recording of Dateizahlen with its machine's name; letter as DriveRecording's.
    struct FileCountRow
    {
        qint64 serverId;
        QString server;
        QByteArrayView letter;
        QDate day;
        QTime time;
        FileCounts files;
    };
    using DayRowHandler = std::function<void(const DayRow &)>;
    using FileCountHandler = std::function<void(const FileCountRow &)>;
    using DriveRowHandler = std::function<void(const DriveRow &)>;
    using RecordingHandler = std::function<void(const DriveRecording &)>;

    explicit RecordingReader(Database &database);

    // The four lines of the day query's text for a day.
    static QStringList dayQueryLines(const QDate &day);
    // Every recording of day, in the order of the day query's ORDER BY; the share is not computed.
    std::vector<DayRow> dayRows(const QDate &day) const;

    // The days from..to of one drive, ascending, each the day's last recording (LastOfDay); an invalid from
    // reads from the first recording on.
    DriveDays driveDays(const QString &machine, const QString &letter, const QDate &from, const QDate &to) const;

    // Every recording of every drive on the given days, in no order.
    void recordingsOn(const std::vector<QDate> &days, const DayRowHandler &onRow) const;

    // The overview's reads. Every recording of each drive's last day on or before referenceDay, or only of
    // the drives of Laufwerksstand recorded after referenceDay; a drive may come more than once.
    void latestRecordings(const QDate &referenceDay, const DriveRowHandler &onRow) const;
    void latestRecordingsOfDrivesRecordedAfter(const QDate &referenceDay, const DriveRowHandler &onRow) const;
    // The rows of Laufwerksstand whose latest recording is on or before referenceDay, and their count. With
    // kept forecasts (schema version 3), a row recorded on referenceDay brings the forecast kept for it by
    // this program's method (Forecast::methodVersion) instead of its days, where there is one.
    // Read brings no days: a row without a kept forecast comes again with them from unkeptDriveTableRows.
    enum class KeptForecasts { Ignored, Read };
    void driveTableRows(const QDate &referenceDay, KeptForecasts kept, const DriveRowHandler &onRow) const;
    void unkeptDriveTableRows(const QDate &referenceDay, const DriveRowHandler &onRow) const;
    // The rows of Laufwerksstand recorded after referenceDay (an overview of the past): their latest recording,
    // and the days where they hold the forecast's short window up to referenceDay (DriveRow::hasDays).
    void driveTableRowsRecordedAfter(const QDate &referenceDay, const DriveRowHandler &onRow) const;
    qint64 driveTableSize() const;
    // Every recording of every drive on the days from..to, in no order.
    void windowRecordings(const QDate &from, const QDate &to, const RecordingHandler &onRecording) const;

    // What the schema holds of the drive table, and its version where this login may read it.
    DriveTableAccess driveTableAccess() const;
    std::optional<qint64> schemaVersion() const;
    // Whether Laufwerksstand is empty while Laufwerke holds recordings of drives, or, on SQLite, changes of
    // many rows were collected and never computed (Laufwerksstand_Sammeln left with its row): then it
    // disagrees with its version. A few rows are read.
    bool driveTableIncomplete() const;

    // Whether the table of file counts (Dateizahlen, version 3) is there and this login may read it.
    bool fileCountsReadable() const;
    // Every file count recorded on the given days, in no order; a total of 0 is none.
    void fileCountsOn(const std::vector<QDate> &days, const FileCountHandler &onCount) const;

private:
    // The table whose recordings a read of DriveRows selects: only Laufwerksstand keeps days.
    enum class Table { Laufwerke, Laufwerksstand };

    // The values of the reads of kept forecasts.
    static QVariantList keptValues(const QDate &referenceDay);
    void readDriveRows(const QString &query, const QVariantList &values, Table table,
                       const DriveRowHandler &onRow) const;

    Database &m_database;
};
