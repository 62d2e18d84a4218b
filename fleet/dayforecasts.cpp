/*
 * Builds a day's tooltip forecasts from one OverviewQuery run. read sets up a row-to-forecast
 * index, and take moves each matched drive's forecast in once. toolTip then looks a row up through
 * that index. A failed read is kept as text rather than thrown, so every later toolTip returns
 * that text instead.
 */
#include "dayforecasts.h"

#include "drivefacts.h"
#include "overviewquery.h"
#include "plattwarterror.h"
#include "tools.h"

#include <QHash>
#include <utility>

namespace {

using DriveKey = std::pair<QString, QString>;   // machine, letter

DriveKey keyOf(const DayRow &row)
{
    return {row.server, row.letter};
}

} // namespace

DayForecasts DayForecasts::read(Database &database, const std::vector<DayRow> &rows, const QDate &day)
{
    DayForecasts forecasts;
    forecasts.m_day = day;
    // -1 marks a row without a forecast until take matches it; with no rows, the query never runs.
    forecasts.m_forecastOfRow.assign(rows.size(), -1);
    if (rows.empty())
        return forecasts;
    try {
        forecasts.take(OverviewQuery(database).run(day), rows);
    } catch (const PlattwartError &error) {
        forecasts.m_failure = QStringLiteral("Prognose: ") + tools::errorMessageText(error.message());
    }
    return forecasts;
}

// Keeps the forecasts of the rows' drives only: the facts also hold the drives not recorded on the day.
void DayForecasts::take(std::vector<DriveFacts> facts, const std::vector<DayRow> &rows)
{
    QHash<DriveKey, std::size_t> factOfDrive;
    factOfDrive.reserve(qsizetype(facts.size()));
    for (std::size_t fact = 0; fact < facts.size(); ++fact)
        factOfDrive.insert(keyOf(facts[fact].latest), fact);
    std::vector<int> taken(facts.size(), -1);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const auto fact = factOfDrive.constFind(keyOf(rows[row]));
        if (fact == factOfDrive.constEnd())
            continue;
        // Rows of one drive share a position, and only the first of them moves the forecast in.
        // For example, rows 0 and 3 of the first matched drive both get position 0.
        int &position = taken[*fact];
        if (position < 0) {
            position = int(m_forecasts.size());
            m_forecasts.push_back(std::move(facts[*fact].forecast));
        }
        m_forecastOfRow[row] = position;
    }
}

QString DayForecasts::toolTip(int row, const QLocale &locale) const
{
    if (row < 0 || std::size_t(row) >= m_forecastOfRow.size())
        return {};
    if (!m_failure.isEmpty())
        return m_failure;
    const int position = m_forecastOfRow[std::size_t(row)];
    if (position < 0)
        return Forecast::compute({}, m_day).toolTip(locale);
    return m_forecasts[std::size_t(position)].toolTip(locale);
}
