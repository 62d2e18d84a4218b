#include "drivehistory.h"

#include "database.h"
#include "resultrow.h"

namespace {

// The day's last recording by time; the index on (ServerID, Laufwerk, Datum) serves the range.
const QString historyQuery = QStringLiteral(
    "SELECT Datum, Kapazitaet, Frei FROM ("
    " SELECT Laufwerke.Datum, Laufwerke.Kapazitaet, Laufwerke.Frei,"
    " ROW_NUMBER() OVER (PARTITION BY Laufwerke.Datum ORDER BY Laufwerke.Zeit DESC) AS Rang"
    " FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID"
    " WHERE Server.Server = ? AND Laufwerke.Laufwerk = ? AND Laufwerke.Datum BETWEEN ? AND ?"
    ") AS Tage WHERE Rang = 1 ORDER BY Datum");

// Positions of the selected columns in historyQuery.
enum SelectedColumn { DatumColumn, KapazitaetColumn, FreiColumn };

// Day zero of the system's date-time values: no recording lies before it.
const QDate firstPossibleDay(1899, 12, 30);

} // namespace

DriveHistory::DriveHistory(Database &database, const QString &machine, const QString &letter)
    : m_database(database), m_machine(machine), m_letter(letter)
{
}

DriveDays DriveHistory::days(const QDate &from, const QDate &to) const
{
    DriveDays days;
    m_database.readRows(historyQuery, {m_machine, m_letter, from.isValid() ? from : firstPossibleDay, to},
                        [&days](const ResultRow &row) {
        days.append({row.date(DatumColumn), row.integer(KapazitaetColumn), row.integer(FreiColumn)});
    }, QStringLiteral("Der Verlauf des Laufwerks konnte nicht gelesen werden"));
    return days;
}

Forecast DriveHistory::forecast(const QDate &pickedDay) const
{
    return Forecast::compute(days(pickedDay.addDays(-(Forecast::windowDays - 1)), pickedDay), pickedDay);
}
