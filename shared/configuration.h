#pragma once

#include <QString>

// Tells the user that no connection string is configured ("Kein Provider"): a box, or standard error
// where there is no display.
class ProviderNotice
{
public:
    virtual ~ProviderNotice() = default;
    virtual void showNoProvider() = 0;
};

namespace configuration {

// The text of the notice.
inline QString noProviderText()
{
    return QStringLiteral("Kein Provider");
}

// "plattwart.ini" in the directory of the running executable.
QString iniPath();

// "laufwerke.ini", the drive letters given to mount points for good, beside "plattwart.ini" (in the package
// both are links into /etc/plattwart).
QString pinFilePath();

// Key "Provider" of section "DB" of the INI file at path, "*" when the file, section or key is missing.
QString readProvider(const QString &path);

// The value readProvider gives for a missing key: no connection string is configured.
inline QString noProvider()
{
    return QStringLiteral("*");
}

} // namespace configuration
