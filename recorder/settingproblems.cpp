/*
 * Lists the platform's setting problems on standard error, one prefixed line each.
 */
#include "settingproblems.h"

#include "console.h"
#include "driveplatform.h"

void writeSettingProblems(const DrivePlatform &platform)
{
    for (const QString &problem : platform.settingProblems())
        console::writeErrorLine(QStringLiteral("plattwart: ") + problem);
}
