#include "profilestring.h"

#include "inifile.h"

namespace profilestring {

// Linux has no profile functions: IniFile reads as GetPrivateProfileStringA does.
QString read(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    return IniFile(path).value(section, key, defaultValue);
}

} // namespace profilestring
