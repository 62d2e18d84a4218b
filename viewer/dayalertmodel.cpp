/*
 * Passes a source table's rows through unchanged and adds two roles on top: a background colour
 * for Prozent cells and tooltips from stored forecasts. The colour is worked out on each request.
 * It reads the row's Prozent, Frei, Server and Laufwerk cells in the edit role, looks up the
 * thresholds of that server and drive, and maps the resulting space level to a colour. Setting
 * thresholds or forecasts emits dataChanged for the affected role so that views repaint, and a
 * reset of the source drops the forecasts.
 */
#include "dayalertmodel.h"

#include "alertcolours.h"
#include "daymodel.h"

namespace {

// The raw value of another column of the index's row.
QVariant field(const QModelIndex &index, DayModel::Column column)
{
    return index.siblingAtColumn(column).data(Qt::EditRole);
}

} // namespace

DayAlertModel::DayAlertModel(QObject *parent)
    : QIdentityProxyModel(parent), m_locale(QLocale::German, QLocale::Germany)
{
}

void DayAlertModel::setThresholds(const Thresholds &thresholds)
{
    m_thresholds = thresholds;
    // With no rows, index(rowCount() - 1, ...) would be index(-1, ...). Only the Prozent column is
    // announced because only its background depends on the thresholds.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, DayModel::Prozent), index(rowCount() - 1, DayModel::Prozent),
                           {Qt::BackgroundRole});
}

void DayAlertModel::setForecasts(DayForecasts forecasts)
{
    m_forecasts = std::move(forecasts);
    // Tooltips cover every column of a row, so the whole table is announced.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ToolTipRole});
}

void DayAlertModel::setSourceModel(QAbstractItemModel *model)
{
    QIdentityProxyModel::setSourceModel(model);
    // Forecasts are looked up by row position, so after a reset they would belong to the wrong
    // rows.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_forecasts = DayForecasts(); });
}

QVariant DayAlertModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::BackgroundRole && index.column() == DayModel::Prozent)
        return shareColour(index);
    if (role == Qt::ToolTipRole && index.isValid()) {
        const QString tip = m_forecasts.toolTip(index.row(), m_locale);
        // An empty tip falls through to whatever tooltip the source gives.
        if (!tip.isEmpty())
            return tip;
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant DayAlertModel::shareColour(const QModelIndex &index) const
{
    const QVariant share = field(index, DayModel::Prozent);
    // A null share comes from a row without a capacity; returning an invalid QVariant leaves the
    // view's default background.
    if (share.isNull())
        return {};
    const QVariant free = field(index, DayModel::Frei);
    DayRow recording;
    // A missing Frei value becomes a default Megabytes instead of 0 MB.
    recording.freeMb = free.isNull() ? Megabytes() : Megabytes(free.toLongLong());
    recording.freePercent = share.toDouble();
    const Thresholds::Limits limits = m_thresholds.limits(field(index, DayModel::Server).toString(),
                                                          field(index, DayModel::Laufwerk).toString());
    return alertcolours::ofSpaceLevel(limits.spaceLevel(recording));
}
