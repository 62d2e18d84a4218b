#include "machinename.h"

#include <QByteArray>

#include <windows.h>

namespace machinename {

// GetComputerNameA into a buffer of maxLength characters: the NetBIOS name in the ANSI code page.
QString query(int maxLength)
{
    QByteArray buffer(maxLength, '\0');
    DWORD size = DWORD(maxLength);
    if (!GetComputerNameA(buffer.data(), &size))
        return {};
    return QString::fromLocal8Bit(buffer.constData());
}

} // namespace machinename
