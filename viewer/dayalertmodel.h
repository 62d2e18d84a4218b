#pragma once

#include <QHash>
#include <QIdentityProxyModel>

class Database;

// The day's rows as the grid shows them, with low drives marked: a Prozent cell below 10 % in red,
// below 20 % in amber. A row's tooltip gives the drive's forecast, computed when it is asked for.
class DayAlertModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit DayAlertModel(Database &database, QObject *parent = nullptr);

    static const QColor &lowColour();
    static const QColor &criticalColour();

    void setSourceModel(QAbstractItemModel *model) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QVariant shareColour(const QModelIndex &index) const;
    QString forecastText(const QModelIndex &index) const;

    Database &m_database;
    mutable QHash<QString, QString> m_forecasts;   // by machine, letter and day, until the rows change
};
