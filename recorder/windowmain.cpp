// Entry of the window module: the recorder's run with a display, as plattwart loads it.
#include "commandline.h"
#include "driveplatform.h"
#include "germantexts.h"
#include "tfmain.h"
#include "recordedrun.h"
#include "settingproblems.h"

#include <QApplication>

// C linkage keeps the exported name plattwart_window_main unmangled, so the loader can find it by
// that name. Creating TFMain already runs the survey, and in a recorded batch the window is never
// shown.
extern "C" Q_DECL_EXPORT int plattwart_window_main(int argc, char **argv)
{
    QApplication application(argc, argv);
    germantexts::install(application);
    QApplication::setApplicationDisplayName(QStringLiteral("Plattwart"));
    const std::unique_ptr<DrivePlatform> platform = createSystemDrivePlatform();
    TFMain FMain(*platform, commandline::firstArgument(argc, argv));
    writeSettingProblems(*platform);
    if (FMain.batch() == TFMain::Batch::Recorded)
        return recordedRunStatus(FMain.unmeasuredDrives());
    FMain.show();
    const int status = QApplication::exec();
    // A failed batch leaves the window open for the user, but the run still ends with 1 whatever
    // exec returns.
    return FMain.batch() == TFMain::Batch::Failed ? 1 : status;
}
