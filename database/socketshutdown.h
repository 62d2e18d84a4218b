#pragma once

// Ends both directions of a connected socket without closing it: its owner then reads the end of the
// stream, and the descriptor stays its owner's to close.
namespace socketshutdown {

void both(int socket);

} // namespace socketshutdown
