#pragma once

#include "thresholds.h"

#include <QHash>
#include <QIdentityProxyModel>

class Database;

// The day's rows as the grid shows them, with low drives marked by the thresholds' share limits: a Prozent
// cell at the critical level in red, at the warning level in amber (below 10 % and 20 % by default).
// A row's tooltip gives the drive's forecast, computed when it is asked for.
class DayAlertModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit DayAlertModel(Database &database, QObject *parent = nullptr);

    // The limits by which the cells are coloured; the defaults until set.
    void setThresholds(const Thresholds &thresholds);

    void setSourceModel(QAbstractItemModel *model) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVariant shareColour(const QModelIndex &index) const;
    QString forecastText(const QModelIndex &index) const;

    Database &m_database;
    Thresholds m_thresholds;
    mutable QHash<QString, QString> m_forecasts;   // by machine, letter and day, until the rows change
};
