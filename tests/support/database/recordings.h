#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

class Database;

// Test rows in Server, Laufwerke and Dateizahlen, written with bound values as the recorder writes them.
class Recordings
{
public:
    explicit Recordings(Database &database);

    // The ID of the machine's Server row, added when missing.
    int machine(const QString &name);
    void add(const QString &machine, const QString &letter, const QDate &day, const QTime &time,
             std::optional<qint64> capacityMb, std::optional<qint64> freeMb);
    // The file counts of the recording of machine, letter, day and time, as the recorder keeps them beside it.
    void addFileCounts(const QString &machine, const QString &letter, const QDate &day, const QTime &time,
                       qint64 files, qint64 filesFree);
    // One recording a day at 06:00 on the days from..to, free space changing by perDay from freeOnFrom.
    void addDaily(const QString &machine, const QString &letter, const QDate &from, const QDate &to,
                  qint64 capacityMb, qint64 freeOnFrom, int perDay);
    // A fleet in one transaction: count machines "prefix-00001" and on, each with one drive recorded once at
    // 06:00 of day.
    void addMachines(const QString &prefix, int count, const QString &letter, const QDate &day, qint64 capacityMb,
                     qint64 freeMb);

private:
    Database &m_database;
};
