#include "systemerror.h"

#include <windows.h>

namespace systemerror {

namespace {
// ERROR_DISK_QUOTA_EXCEEDED of Windows' winerror.h, which mingw-w64's lacks.
constexpr int diskQuotaExceeded = 1295;
}

bool isNoRoom(int error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL || error == diskQuotaExceeded;
}

} // namespace systemerror
