#pragma once

#include "overviewrow.h"
#include "thresholds.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <vector>

class ViewerConnection;

// What the viewer's windows show of the fleet beyond the day's rows, asked of fleet/: the thresholds of
// "plattwart.ini" and the overview's judged rows. Each overview reads the thresholds anew, so that a
// corrected file counts without a restart; that the database reads the overview the slower way is told once.
class ViewerFleet : public QObject
{
    Q_OBJECT

public:
    // iniPath names the configuration file with the thresholds.
    ViewerFleet(ViewerConnection &connection, QString iniPath, QObject *parent = nullptr);

    ViewerConnection &connection() const { return m_connection; }

    // Reads the thresholds again; throws PlattwartError, naming section, key and value of a malformed one.
    void readThresholds();
    // The overview as of referenceDay, judged by the thresholds read anew; throws PlattwartError.
    std::vector<OverviewRow> overview(const QDate &referenceDay);

Q_SIGNALS:
    void thresholdsRead(const Thresholds &thresholds);
    // After the first overview read the slower way: the line that says which script makes it faster.
    void upgradeHint(const QString &hint);

private:
    ViewerConnection &m_connection;
    QString m_iniPath;
    Thresholds m_thresholds;
    bool m_upgradeHintGiven = false;
};
