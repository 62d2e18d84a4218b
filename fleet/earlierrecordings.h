#pragma once

#include "dayrow.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class Database;

// The recordings of every drive on a few single days (the day before, a week before): per machine, letter
// and day the day's last recording (LastOfDay). One read of RecordingReader through the index on the day, so
// it reads only those days' rows however long the history.
class EarlierRecordings
{
public:
    // Throws DatabaseError.
    EarlierRecordings(Database &database, const std::vector<QDate> &days);

    // The recording of a drive on a day; nothing where the drive has none that day.
    std::optional<DayRow> find(const QString &server, const QString &letter, const QDate &day) const;

private:
    static QString key(const QString &server, const QString &letter, const QDate &day);

    QHash<QString, DayRow> m_rows;
};
