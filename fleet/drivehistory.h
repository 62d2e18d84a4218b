#pragma once

#include "driveday.h"
#include "forecast.h"

#include <QDate>
#include <QString>

class Database;

// The history of one drive of one machine: per day the day's last recording, as RecordingReader reads it.
class DriveHistory
{
public:
    DriveHistory(Database &database, const QString &machine, const QString &letter);

    const QString &machine() const { return m_machine; }
    const QString &letter() const { return m_letter; }

    // The days from..to, ascending; an invalid from reads from the first recording on. Throws DatabaseError.
    DriveDays days(const QDate &from, const QDate &to) const;
    // The forecast as of pickedDay, from the recordings of the days it looks at.
    Forecast forecast(const QDate &pickedDay) const;

private:
    Database &m_database;
    QString m_machine;
    QString m_letter;
};
