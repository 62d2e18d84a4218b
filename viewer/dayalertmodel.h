#pragma once

#include "dayforecasts.h"
#include "thresholds.h"

#include <QIdentityProxyModel>

// The day's rows as the grid shows them, with low drives marked by the thresholds' share limits: a Prozent
// cell at the critical level in red, at the warning level in amber (below 10 % and 20 % by default).
// A row's tooltip gives the forecast of its drive from the forecasts given with the rows; it asks nothing
// of the database.
class DayAlertModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit DayAlertModel(QObject *parent = nullptr);

    // The limits by which the cells are coloured; the defaults until set.
    void setThresholds(const Thresholds &thresholds);
    // The forecasts of the source's rows, for their tooltips; dropped when the rows change, so that rows
    // without them have no tooltip.
    void setForecasts(DayForecasts forecasts);

    void setSourceModel(QAbstractItemModel *model) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVariant shareColour(const QModelIndex &index) const;

    Thresholds m_thresholds;
    DayForecasts m_forecasts;
    QLocale m_locale;
};
