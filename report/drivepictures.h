#pragma once

#include "driveday.h"
#include "forecast.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <memory>
#include <optional>

// The mail's pictures of the drives. On Linux they are painted by a module of their own,
// libplattwart_diagramme.so beside the program (the viewer's package installs it), so that plattwart-report
// links Qt Core alone and a server needs no graphics libraries; without the module the report goes without
// pictures.
namespace drivepictures {

struct Picture
{
    QByteArray png;     // empty: no chart (nothing recorded in the 90 days)
    qint64 topMb = 0;
    QDate firstDay;
};

// The program's application: where pictures can be painted, a QGuiApplication on the offscreen platform (their
// axis labels need its fonts; it needs no display, under cron and systemd as on a desktop), else a
// QCoreApplication.
std::unique_ptr<QCoreApplication> application(int &argc, char **argv);

// The picture of one drive, or nothing where the module is missing: that is said once on standard error,
// with the package to install.
std::optional<Picture> paint(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay);

} // namespace drivepictures
