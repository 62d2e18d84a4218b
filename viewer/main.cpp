#include "anzeige.h"

#include "configuration.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart Viewer"));
    Tfanzeige fanzeige(configuration::iniPath());
    fanzeige.show();
    return QApplication::exec();
}
