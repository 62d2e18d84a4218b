#include "dayalertmodel.h"

#include "alertcolours.h"
#include "daymodel.h"
#include "drivehistory.h"
#include "plattwarterror.h"
#include "tools.h"

namespace {

// The raw value of another column of the index's row.
QVariant field(const QModelIndex &index, DayModel::Column column)
{
    return index.siblingAtColumn(column).data(Qt::EditRole);
}

} // namespace

DayAlertModel::DayAlertModel(Database &database, QObject *parent)
    : QIdentityProxyModel(parent), m_database(database)
{
}

void DayAlertModel::setThresholds(const Thresholds &thresholds)
{
    m_thresholds = thresholds;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, DayModel::Prozent), index(rowCount() - 1, DayModel::Prozent),
                           {Qt::BackgroundRole});
}

void DayAlertModel::setSourceModel(QAbstractItemModel *model)
{
    QIdentityProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_forecasts.clear(); });
}

QVariant DayAlertModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.column() == DayModel::Prozent)
        return shareColour(index);
    if (role == Qt::ToolTipRole && index.isValid())
        return forecastText(index);
    return QIdentityProxyModel::data(index, role);
}

QVariant DayAlertModel::shareColour(const QModelIndex &index) const
{
    const QVariant share = field(index, DayModel::Prozent);
    if (share.isNull())
        return {};
    const QVariant free = field(index, DayModel::Frei);
    DayRow recording;
    recording.frei = free.isNull() ? Megabytes() : Megabytes(free.toLongLong());
    recording.prozent = share.toDouble();
    const Thresholds::Limits limits = m_thresholds.limits(field(index, DayModel::Server).toString(),
                                                          field(index, DayModel::Laufwerk).toString());
    return alertcolours::ofSpaceLevel(limits.spaceLevel(recording));
}

QString DayAlertModel::forecastText(const QModelIndex &index) const
{
    const QString machine = field(index, DayModel::Server).toString();
    const QString letter = field(index, DayModel::Laufwerk).toString();
    const QDate day = field(index, DayModel::Datum).toDate();
    const QString key = machine + QLatin1Char('\n') + letter + QLatin1Char('\n') + day.toString(Qt::ISODate);
    auto cached = m_forecasts.constFind(key);
    if (cached != m_forecasts.constEnd())
        return *cached;

    QString text;
    try {
        const Forecast forecast = DriveHistory(m_database, machine, letter).forecast(day);
        text = QStringLiteral("Prognose: ") + forecast.text(QLocale(QLocale::German, QLocale::Germany));
    } catch (const PlattwartError &error) {
        // Not cached: the next hover asks the database again.
        return QStringLiteral("Prognose: ") + tools::errorMessageText(error.message());
    }
    m_forecasts.insert(key, text);
    return text;
}
