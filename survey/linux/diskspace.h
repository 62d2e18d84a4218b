#pragma once

#include <QtGlobal>

// What a file system answers when asked for its space: capacity and the free bytes available to the
// calling user, its total and free file count (0 total where it sets no limit), or the system's error number.
struct SpaceAnswer
{
    qint64 capacity = -1;
    qint64 free = -1;
    int error = 0;
    qint64 files = 0;
    qint64 filesFree = 0;
};

// Asks the file system at the path (the mount table's bytes) for its space. May block as long as the file
// system does not answer. Makes async-signal-safe calls only, so that the forked child of a program with
// threads may run it.
SpaceAnswer querySpace(const char *path);
