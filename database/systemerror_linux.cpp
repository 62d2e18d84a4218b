/*
 * Maps the Linux errno values for a full disk or quota.
 */
#include "systemerror.h"

#include <cerrno>

namespace systemerror {

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

} // namespace systemerror
