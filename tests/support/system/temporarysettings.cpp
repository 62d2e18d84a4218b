/*
 * Points QSettings' user-scope files, for the native and the INI format, into the temporary folder
 * as soon as it exists; file() builds a path under that folder.
 */
#include "temporarysettings.h"

#include <QSettings>

TemporarySettings::TemporarySettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
}

QString TemporarySettings::file(const QString &organisation, const QString &application) const
{
    return m_folder.filePath(organisation + QLatin1Char('/') + application + QStringLiteral(".conf"));
}
