#pragma once

// TCP ports of 127.0.0.1 for the test servers.
namespace freeport {

// A port that nothing listens on: the system's pick for a socket bound to port 0; 0 when none is left.
int any();
// Whether port can be bound on 127.0.0.1 now.
bool isFree(int port);

} // namespace freeport
