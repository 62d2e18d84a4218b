/*
 * Calls POSIX shutdown for both directions, ignoring its result.
 */
#include "socketshutdown.h"

#include <sys/socket.h>

namespace socketshutdown {

void both(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

} // namespace socketshutdown
