#pragma once

// What an operating system's error number (errno, or GetLastError as SQLite reports it) means.
namespace systemerror {

// Whether the error says that the disk or the user's quota is full.
bool isNoRoom(int error);

} // namespace systemerror
