#include "viewerfleet.h"

#include "fleetoverview.h"

ViewerFleet::ViewerFleet(Database &database, QString iniPath, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_iniPath(std::move(iniPath))
{
}

void ViewerFleet::readThresholds()
{
    m_thresholds = Thresholds::read(m_iniPath);
    Q_EMIT thresholdsRead(m_thresholds);
}

std::vector<OverviewRow> ViewerFleet::overview(const QDate &referenceDay)
{
    readThresholds();
    FleetOverview overview = FleetOverview::read(m_database, m_thresholds, referenceDay);
    if (!overview.upgradeHint.isEmpty() && !m_upgradeHintGiven) {
        m_upgradeHintGiven = true;
        Q_EMIT upgradeHint(overview.upgradeHint);
    }
    return std::move(overview.rows);
}
