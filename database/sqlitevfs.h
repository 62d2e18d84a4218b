#pragma once

#include <QString>

// The SQLite VFS that the programs' connections open their files through: the system's default VFS, except
// that every region of the WAL index (the "-shm" file, which SQLite maps into memory) has all its
// blocks allocated on the disk before SQLite writes into it. SQLite extends that file by one byte per
// 4 KB page; on a file system with smaller blocks (ext4 below 512 MB uses 1 KB) the rest of each page
// stays a hole, and on a full disk a write into a hole of the mapping ends the process with SIGBUS.
// Allocated first, the same shortage fails as "database or disk is full". Files stay as they are.
namespace sqlitevfs {

// Registers the VFS on first use; its name, or an empty text where it could not be registered.
QString name();

} // namespace sqlitevfs
