/*
 * Reads one drive's daily history through a new RecordingReader on each call and computes its
 * forecast from that history.
 */
#include "drivehistory.h"

#include "recordingreader.h"

DriveHistory::DriveHistory(Database &database, const QString &machine, const QString &letter)
    : m_database(database), m_machine(machine), m_letter(letter)
{
}

DriveDays DriveHistory::days(const QDate &from, const QDate &to) const
{
    return RecordingReader(m_database).driveDays(m_machine, m_letter, from, to);
}

Forecast DriveHistory::forecast(const QDate &pickedDay) const
{
    // With a windowDays of N, the range covers the N days ending on pickedDay.
    return Forecast::compute(days(pickedDay.addDays(-(Forecast::windowDays - 1)), pickedDay), pickedDay);
}
