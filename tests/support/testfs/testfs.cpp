// A FUSE file system of the tests' own, mounted on its working directory: an empty root directory whose
// space query either answers with fixed figures or never returns, as a hung network share or user-space
// disk does. Its source names a device, as user-space disk drivers (ntfs-3g, exfat-fuse) do, so the drive
// platform counts it as a fixed disk.
//
//   testfs answer|hang
//
// It ends with the process that started it.

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

bool hangs = false;

int getAttributes(const char *path, struct stat *attributes, fuse_file_info *)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    *attributes = {};
    attributes->st_mode = S_IFDIR | 0755;
    attributes->st_nlink = 2;
    return 0;
}

int readDirectory(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *,
                  fuse_readdir_flags)
{
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

// 100 MiB with 25 MiB free in 4 KiB fragments; or no answer at all.
int spaceOf(const char *, struct statvfs *space)
{
    while (hangs)
        pause();
    *space = {};
    space->f_bsize = 4096;
    space->f_frsize = 4096;
    space->f_blocks = 25600;
    space->f_bfree = 6400;
    space->f_bavail = 6400;
    space->f_namemax = 255;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "answer") != 0 && std::strcmp(argv[1], "hang") != 0))
        return 2;
    hangs = std::strcmp(argv[1], "hang") == 0;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        return 1;

    fuse_operations operations {};
    operations.getattr = getAttributes;
    operations.readdir = readDirectory;
    operations.statfs = spaceOf;
    std::string options = std::string("fsname=/dev/plattwart-testfs-") + argv[1] + ",subtype=plattwart-testfs";
    char program[] = "testfs";
    char foreground[] = "-f";
    char optionFlag[] = "-o";
    char mountPoint[] = ".";
    char *fuseArguments[] = {program, foreground, optionFlag, options.data(), mountPoint, nullptr};
    return fuse_main(5, fuseArguments, &operations, nullptr);
}
