// The program plattwart-report: reports from the recorded database for scripts, cron mails, monitoring
// systems and Prometheus, without a display.
#include "configuration.h"
#include "reportprogram.h"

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

int main(int argc, char *argv[])
{
    // The mail's charts have labels, which need a QGuiApplication's fonts; the offscreen platform gives them
    // without a display, under cron and systemd as on a desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(withoutRuntimeFolderNotice);
    QGuiApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    ReportProgram program(configuration::iniPath());
    return program.run(QCoreApplication::arguments().mid(1));
}
