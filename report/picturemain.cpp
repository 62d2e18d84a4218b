// The picture module's entries: the drive's chart as the report shows it.
#include "picturemain.h"

#include "drivechart.h"

#include <QGuiApplication>

namespace {

QtMessageHandler previousHandler = nullptr;

// Under cron and systemd XDG_RUNTIME_DIR is often unset, which Qt's start of the platform says on standard
// error; the program uses no runtime folder, and its standard error is for what a reader must see.
void withoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        previousHandler(type, context, message);
}

} // namespace

QCoreApplication *plattwart_picture_application(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(withoutRuntimeFolderNotice);
    auto *application = new QGuiApplication(argc, argv);
    qInstallMessageHandler(previousHandler);
    return application;
}

void plattwart_paint_drive(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay,
                           drivepictures::Picture &picture)
{
    const DriveChart chart(days, forecast, referenceDay);
    picture = drivepictures::Picture{chart.hasData() ? chart.png() : QByteArray(), chart.topMb(), chart.firstDay()};
}
