// The program plattwart-report: reports from the recorded database for scripts, cron mails, monitoring
// systems and Prometheus, without a display.
#include "configuration.h"
#include "drivepictures.h"
#include "reportprogram.h"

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> application = drivepictures::application(argc, argv);
    ReportProgram program(configuration::iniPath());
    return program.run(QCoreApplication::arguments().mid(1));
}
