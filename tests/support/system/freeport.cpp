#include "freeport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace freeport {

namespace {

// The port that a socket bound to port on 127.0.0.1 gets; 0 when it cannot be bound.
int bound(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    int result = 0;
    if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        result = ntohs(address.sin_port);
    ::close(socket);
    return result;
}

} // namespace

int any()
{
    return bound(0);
}

bool isFree(int port)
{
    return port > 0 && bound(port) == port;
}

} // namespace freeport
