#include "machinename.h"

#include <QSysInfo>

namespace machinename {

// The host name as gethostname gives it (uname -n); the caller cuts it to maxLength characters.
QString query(int)
{
    return QSysInfo::machineHostName();
}

} // namespace machinename
