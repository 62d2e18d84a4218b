/*
 * Inserts test rows through the given Database with bound values, finding or creating each
 * machine's Server row first. The daily and fleet helpers wrap their many inserts in one
 * transaction each.
 */
#include "recordings.h"

#include "database.h"
#include "transaction.h"

Recordings::Recordings(Database &database)
    : m_database(database)
{
}

// Looks the name up, inserts it when absent and runs the same lookup again, so the ID the database
// assigned is read back rather than taken from the insert.
int Recordings::machine(const QString &name)
{
    const QString find = QStringLiteral("SELECT ID FROM Server WHERE Server = ?");
    QueryResult query = m_database.exec(find, {name});
    if (!query.next()) {
        m_database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES (?)"), {name});
        query = m_database.exec(find, {name});
        query.next();
    }
    return query.value(0).toInt();
}

void Recordings::add(const QString &machine, const QString &letter, const QDate &day, const QTime &time,
                     std::optional<qint64> capacityMb, std::optional<qint64> freeMb)
{
    // An empty optional is bound as a null QVariant, so the column is written as NULL.
    const auto megabytes = [](std::optional<qint64> value) { return value ? QVariant(*value) : QVariant(); };
    m_database.exec(QStringLiteral("INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    {this->machine(machine), day, time, letter, megabytes(capacityMb), megabytes(freeMb)});
}

void Recordings::addFileCounts(const QString &machine, const QString &letter, const QDate &day, const QTime &time,
                               qint64 files, qint64 filesFree)
{
    m_database.exec(QStringLiteral("INSERT INTO Dateizahlen (ServerID, Datum, Zeit, Laufwerk, Dateien, DateienFrei)"
                                   " VALUES (?, ?, ?, ?, ?, ?)"),
                    {this->machine(machine), day, time, letter, files, filesFree});
}

void Recordings::addDaily(const QString &machine, const QString &letter, const QDate &from, const QDate &to,
                          qint64 capacityMb, qint64 freeOnFrom, int perDay)
{
    Transaction days(m_database);
    for (QDate day = from; day <= to; day = day.addDays(1))
        add(machine, letter, day, QTime(6, 0), capacityMb, freeOnFrom + perDay * from.daysTo(day));
    days.commit();
}

void Recordings::addMachines(const QString &prefix, int count, const QString &letter, const QDate &day,
                             qint64 capacityMb, qint64 freeMb)
{
    Transaction fleet(m_database);
    for (int number = 1; number <= count; ++number)
        add(QStringLiteral("%1-%2").arg(prefix).arg(number, 5, 10, QLatin1Char('0')), letter, day, QTime(6, 0),
            capacityMb, freeMb);
    fleet.commit();
}
