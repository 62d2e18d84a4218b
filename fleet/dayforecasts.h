#pragma once

#include "dayrow.h"
#include "forecast.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

class Database;
struct DriveFacts;

// The forecast of each of a day's rows as of that day, for the day grid's tooltips: every drive's from one
// read of the fleet's facts (OverviewQuery, a row per drive where the schema has the drive table), not from
// one history per row; the rows of one drive share its forecast.
//
// Usage:  const DayForecasts forecasts = DayForecasts::read(database, rows, day);
//         tip = forecasts.toolTip(row, locale);
class DayForecasts
{
public:
    // For no rows.
    DayForecasts() = default;

    // rows: the day's rows, all recorded on day. A failed read is not thrown: each row's tooltip names it.
    static DayForecasts read(Database &database, const std::vector<DayRow> &rows, const QDate &day);

    // "Prognose: " and the forecast of the row's drive, what it rests on on a line of its own; a drive that
    // the read did not find has too few recordings. Empty beyond the rows.
    QString toolTip(int row, const QLocale &locale) const;

private:
    void take(std::vector<DriveFacts> facts, const std::vector<DayRow> &rows);

    QDate m_day;
    std::vector<Forecast> m_forecasts;   // one per drive of the rows
    std::vector<int> m_forecastOfRow;    // its position in m_forecasts; -1 where the read found none
    QString m_failure;                   // the tooltip of every row after a failed read
};
