/*
 * Locates the INI files beside the executable and reads the database provider from the main one.
 */
#include "configuration.h"

#include "profilestring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace configuration {

QString iniPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plattwart.ini"));
}

QString pinFilePath()
{
    // QFileInfo::dir takes the folder of iniPath, so both files always share one directory.
    return QFileInfo(iniPath()).dir().filePath(QStringLiteral("laufwerke.ini"));
}

QString readProvider(const QString &path)
{
    // The noProvider default makes a missing entry read as no configured connection.
    return profilestring::read(path, QStringLiteral("DB"), QStringLiteral("Provider"), noProvider());
}

} // namespace configuration
