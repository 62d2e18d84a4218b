#include "dayalertmodel.h"

#include "daymodel.h"
#include "drivehistory.h"
#include "plattwarterror.h"
#include "tools.h"

#include <QColor>

namespace {

constexpr double criticalShare = 10.0;
constexpr double lowShare = 20.0;

} // namespace

DayAlertModel::DayAlertModel(Database &database, QObject *parent)
    : QIdentityProxyModel(parent), m_database(database)
{
}

const QColor &DayAlertModel::criticalColour()
{
    static const QColor red(0xFF, 0x8A, 0x80);
    return red;
}

const QColor &DayAlertModel::lowColour()
{
    static const QColor amber(0xFF, 0xD1, 0x80);
    return amber;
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
    const QVariant share = index.data(Qt::EditRole);
    if (share.isNull())
        return {};
    if (share.toDouble() < criticalShare)
        return criticalColour();
    if (share.toDouble() < lowShare)
        return lowColour();
    return {};
}

QString DayAlertModel::forecastText(const QModelIndex &index) const
{
    const auto field = [&index](DayModel::Column column) {
        return index.siblingAtColumn(column).data(Qt::EditRole);
    };
    const QString machine = field(DayModel::Server).toString();
    const QString letter = field(DayModel::Laufwerk).toString();
    const QDate day = field(DayModel::Datum).toDate();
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
