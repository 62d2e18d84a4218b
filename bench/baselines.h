#pragma once

#include "driveday.h"

#include <QDate>
#include <optional>

// The forecasts that forecast_accuracy compares with, each as days from the picked day to full (nothing
// where it gives no day).
namespace baselines {

// A least-squares line through the last 7 days, as Prometheus' predict_linear over a week of daily samples.
std::optional<int> leastSquaresWeek(const DriveDays &series, const QDate &picked);
// The daily changes averaged exponentially with half the weight on the last one, as Checkmk trends.
std::optional<int> exponentialChanges(const DriveDays &series, const QDate &picked);
// The project's earlier forecast: Theil–Sen over 30 days, started anew after a change of capacity or a
// rise of free space by more than 5 % of the capacity, at least 7 days.
std::optional<int> earlierForecast(const DriveDays &series, const QDate &picked);

} // namespace baselines
