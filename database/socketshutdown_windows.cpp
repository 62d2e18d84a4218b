#include "socketshutdown.h"

#include <winsock2.h>

namespace socketshutdown {

// libpq gives its SOCKET as an int on Windows.
void both(int socket)
{
    ::shutdown(SOCKET(socket), SD_BOTH);
}

} // namespace socketshutdown
