// The program plattwart-report: reports from the recorded database for scripts, cron mails, monitoring
// systems and Prometheus, without a display.
#include "configuration.h"
#include "reportprogram.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // The mail's charts have labels, which need a QGuiApplication's fonts; the offscreen platform gives them
    // without a display, under cron and systemd as on a desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ReportProgram program(configuration::iniPath());
    return program.run(QCoreApplication::arguments().mid(1));
}
