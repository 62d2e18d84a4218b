#pragma once

#include "driveday.h"

#include <QDate>
#include <optional>

// The forecasts that forecast_accuracy compares with, each as days from the picked day to full (nothing
// where it gives no day).
namespace baselines {

// A least-squares line through the last days days, as Prometheus' predict_linear over daily samples.
std::optional<int> leastSquares(const DriveDays &series, const QDate &picked, int days);
// Zabbix' timeleft with its linear fit over the last 7 days, on the used share reaching 100 %.
std::optional<int> usedShareTimeLeft(const DriveDays &series, const QDate &picked);
// The average change of the last 7 days: from the first recording of the week to the last.
std::optional<int> weekAverageChange(const DriveDays &series, const QDate &picked);
// The daily changes averaged exponentially with half the weight on the last one, as Checkmk trends.
std::optional<int> exponentialChanges(const DriveDays &series, const QDate &picked);
// The project's earlier forecast: Theil–Sen over 30 days, started anew after a change of capacity or a
// rise of free space by more than 5 % of the capacity, at least 7 days.
std::optional<int> earlierForecast(const DriveDays &series, const QDate &picked);

} // namespace baselines
