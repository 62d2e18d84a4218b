#include "tfanzeige.h"

#include "configuration.h"
#include "display.h"
#include "germantexts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Creating the application without a display would abort inside Qt.
    display::exitIfUnavailable(QStringLiteral("plattwartViewer"));
    QApplication application(argc, argv);
    germantexts::install(application);
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer"));
    Tfanzeige fanzeige(configuration::iniPath());
    fanzeige.show();
    return QApplication::exec();
}
