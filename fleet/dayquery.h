#pragma once

#include "dayrow.h"

#include <QDate>
#include <QStringList>
#include <vector>

class Database;
class ResultRow;

// The day query: every drive row recorded on one day, from all machines, sorted by machine, date and drive.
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

    // A stored megabyte count of a result column; empty for NULL.
    static Megabytes megabytes(const ResultRow &row, int column);

private:
    Database &m_database;
};
