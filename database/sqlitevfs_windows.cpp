#include "sqlitevfs.h"

namespace sqlitevfs {

// Windows grows the WAL index with SetEndOfFile, which allocates the file's space before SQLite maps it:
// a full disk then fails as "database or disk is full" in SQLite's own default VFS.
QString name()
{
    return {};
}

} // namespace sqlitevfs
