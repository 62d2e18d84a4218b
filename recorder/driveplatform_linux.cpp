/*
 * Creates the Linux drive platform with its pin file laufwerke.ini beside the executable, whatever
 * the working directory.
 */
#include "driveplatform.h"

#include "linuxdriveplatform.h"

#include <QCoreApplication>
#include <QDir>

std::unique_ptr<DrivePlatform> createSystemDrivePlatform()
{
    LinuxDrivePaths paths;
    paths.pinFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("laufwerke.ini"));
    return std::make_unique<LinuxDrivePlatform>(paths);
}
