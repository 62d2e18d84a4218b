#pragma once

#include "dayrow.h"

#include <QDate>
#include <QStringList>
#include <vector>

class Database;
class RecordingReader;

// The day query: every drive row recorded on one day, from all machines, sorted by machine, date and drive,
// as RecordingReader reads it, with the calculated field and the file counts recorded beside each row.
class DayQuery
{
public:
    explicit DayQuery(Database &database);

    // The four lines of the query text for a day.
    static QStringList lines(const QDate &day);

    // Runs the query for day and returns all its rows, in the order of its ORDER BY; throws DatabaseError.
    std::vector<DayRow> run(const QDate &day);

    // The calculated field: Prozent := Frei × 100 ÷ Kapazitaet, with a NULL Frei counting as 0.
    static void queryCalcFields(DayRow &row);

private:
    static void addFileCounts(const RecordingReader &reader, const QDate &day, std::vector<DayRow> &rows);

    Database &m_database;
};
