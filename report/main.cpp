// The program plattwart-report: reports from the recorded database for scripts, cron mails, monitoring
// systems and Prometheus, without a display.
#include "configuration.h"
#include "reportprogram.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    ReportProgram program(configuration::iniPath());
    return program.run(QCoreApplication::arguments().mid(1));
}
