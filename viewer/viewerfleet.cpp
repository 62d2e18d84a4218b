/*
 * Reads thresholds from the ini file and emits them, and fetches the overview rows through the
 * connection's retrying read, judged by thresholds read just before.
 */
#include "viewerfleet.h"

#include "fleetoverview.h"
#include "viewerconnection.h"

ViewerFleet::ViewerFleet(ViewerConnection &connection, QString iniPath, QObject *parent)
    : QObject(parent)
    , m_connection(connection)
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
    FleetOverview overview;
    m_connection.read([&] { overview = FleetOverview::read(m_connection.database(), m_thresholds, referenceDay); });
    // The hint is emitted at most once per object, even when later overviews carry it again.
    if (!overview.upgradeHint.isEmpty() && !m_upgradeHintGiven) {
        m_upgradeHintGiven = true;
        Q_EMIT upgradeHint(overview.upgradeHint);
    }
    return std::move(overview.rows);
}
