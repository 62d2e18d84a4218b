#include "sqlitevfs.h"

#include "systemerror.h"

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace sqlitevfs {

namespace {

constexpr char vfsName[] = "plattwart";

// A file of this VFS: the default VFS's file follows it in the same allocation.
struct File
{
    sqlite3_file base;
    sqlite3_file *real;
    const char *databasePath;      // main database files only; SQLite keeps the name while the file is open
};
// SQLite allocates files 8-byte aligned, which the default VFS's file after this one needs.
static_assert(sizeof(File) % 8 == 0, "the default VFS's file must stay aligned");

sqlite3_vfs *defaultVfs = nullptr;

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

const sqlite3_io_methods *realMethods(sqlite3_file *file)
{
    return real(file)->pMethods;
}

// SQLite's own read-write descriptor of the file (dev, ino). Another descriptor must not be opened and
// closed instead: closing any descriptor of a file drops every POSIX lock that this process holds on it.
int sqliteDescriptor(const struct stat &file)
{
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return -1;
    int found = -1;
    while (const dirent *entry = readdir(descriptors)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == dirfd(descriptors))
            continue;
        struct stat candidate {};
        if (fstat(int(fd), &candidate) == 0 && candidate.st_dev == file.st_dev && candidate.st_ino == file.st_ino
            && (fcntl(int(fd), F_GETFL) & O_ACCMODE) == O_RDWR) {
            found = int(fd);
            break;
        }
    }
    closedir(descriptors);
    return found;
}

// Allocates the blocks of one region of the database's WAL index; an error number, 0 when done or
// when there is nothing this process may allocate.
int allocateIndexRegion(const char *databasePath, off_t offset, off_t length)
{
    const std::string index = std::string(databasePath) + "-shm";
    struct stat file {};
    if (stat(index.c_str(), &file) != 0)
        return 0;
    const int fd = sqliteDescriptor(file);
    return fd < 0 ? 0 : posix_fallocate(fd, offset, length);
}

int shmMap(sqlite3_file *file, int region, int size, int extend, void volatile **mapping)
{
    const int rc = realMethods(file)->xShmMap(real(file), region, size, extend, mapping);
    const char *databasePath = reinterpret_cast<File *>(file)->databasePath;
    if (rc != SQLITE_OK || !*mapping || !databasePath)
        return rc;
    const int error = allocateIndexRegion(databasePath, off_t(region) * size, size);
    if (systemerror::isNoRoom(error)) {
        *mapping = nullptr;
        return SQLITE_FULL;
    }
    return rc;
}

int close(sqlite3_file *file) { return realMethods(file)->xClose(real(file)); }
int read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realMethods(file)->xRead(real(file), buffer, amount, offset);
}
int write(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    return realMethods(file)->xWrite(real(file), buffer, amount, offset);
}
int truncate(sqlite3_file *file, sqlite3_int64 size) { return realMethods(file)->xTruncate(real(file), size); }
int sync(sqlite3_file *file, int flags) { return realMethods(file)->xSync(real(file), flags); }
int fileSize(sqlite3_file *file, sqlite3_int64 *size) { return realMethods(file)->xFileSize(real(file), size); }
int lock(sqlite3_file *file, int level) { return realMethods(file)->xLock(real(file), level); }
int unlock(sqlite3_file *file, int level) { return realMethods(file)->xUnlock(real(file), level); }
int checkReservedLock(sqlite3_file *file, int *reserved)
{
    return realMethods(file)->xCheckReservedLock(real(file), reserved);
}
int fileControl(sqlite3_file *file, int operation, void *argument)
{
    return realMethods(file)->xFileControl(real(file), operation, argument);
}
int sectorSize(sqlite3_file *file) { return realMethods(file)->xSectorSize(real(file)); }
int deviceCharacteristics(sqlite3_file *file) { return realMethods(file)->xDeviceCharacteristics(real(file)); }
int shmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return realMethods(file)->xShmLock(real(file), offset, count, flags);
}
void shmBarrier(sqlite3_file *file) { realMethods(file)->xShmBarrier(real(file)); }
int shmUnmap(sqlite3_file *file, int deleteFlag) { return realMethods(file)->xShmUnmap(real(file), deleteFlag); }
int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return realMethods(file)->xFetch(real(file), offset, amount, pointer);
}
int unfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return realMethods(file)->xUnfetch(real(file), offset, pointer);
}

const sqlite3_io_methods methods = {
    3, close, read, write, truncate, sync, fileSize, lock, unlock, checkReservedLock, fileControl, sectorSize,
    deviceCharacteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch,
};

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    File *own = reinterpret_cast<File *>(file);
    own->base.pMethods = nullptr;
    own->real = reinterpret_cast<sqlite3_file *>(own + 1);
    own->databasePath = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
    const int rc = defaultVfs->xOpen(defaultVfs, name, own->real, flags, outFlags);
    // The default VFS's files have methods of version 3, which these pass on call for call.
    if (own->real->pMethods)
        own->base.pMethods = &methods;
    return rc;
}

bool registerVfs()
{
    defaultVfs = sqlite3_vfs_find(nullptr);
    if (!defaultVfs || defaultVfs->iVersion < 1)
        return false;
    static sqlite3_vfs vfs = *defaultVfs;
    vfs.szOsFile = int(sizeof(File)) + defaultVfs->szOsFile;
    vfs.zName = vfsName;
    vfs.pNext = nullptr;
    vfs.xOpen = open;
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
}

} // namespace

QString name()
{
    static const bool registered = registerVfs();
    return registered ? QLatin1String(vfsName) : QString();
}

} // namespace sqlitevfs
