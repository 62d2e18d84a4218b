/*
 * Runs the recording without a display. On a QCoreApplication it surveys the machine with fixed
 * disks only and sizes in MB, writes the platform's setting problems, keeps the drive letters,
 * records the survey with a recorder whose notices go to standard error, and gives the status for
 * the unmeasured drives. A PlattwartError or any other std::exception ends the run with its
 * message on standard error and status 1.
 */
#include "unattendedrun.h"

#include "console.h"
#include "driveplatform.h"
#include "drivesurvey.h"
#include "plattwarterror.h"
#include "recordedrun.h"
#include "settingproblems.h"
#include "stderrprovidernotice.h"
#include "surveyrecorder.h"

#include <QCoreApplication>

namespace {

int reportError(const QString &message)
{
    console::writeErrorLine(QStringLiteral("plattwart: ") + message);
    return 1;
}

} // namespace

int runUnattended(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    try {
        const std::unique_ptr<DrivePlatform> platform = createSystemDrivePlatform();
        // The options the window starts with: fixed disks only, sizes in MB.
        const SurveyResult survey = FillDriveGrid(*platform, SurveyOptions{true, true});
        writeSettingProblems(*platform);
        // The letters are kept before recording, so a recording that throws still leaves them
        // kept.
        platform->keepLetters();
        StderrProviderNotice notice;
        SurveyRecorder recorder(notice);
        recorder.RecordSurvey(survey.table);
        return recordedRunStatus(survey.unmeasured);
    } catch (const PlattwartError &error) {
        return reportError(error.message());
    } catch (const std::exception &error) {
        return reportError(QString::fromLocal8Bit(error.what()));
    }
}
