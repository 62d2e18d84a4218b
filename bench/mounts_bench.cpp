// Times whole unattended runs of the recorder (no display, SQLite) in a mount namespace of their own: with
// the machine's mount table, with MOUNTS bind mounts stacked on one folder (what bind-mount loops and container
// runtimes leave), and with MOUNTS bind mounts on folders of their own (a Kubernetes node's volumes), and
// prints each median against the first. The raw counterpart is cat reading /proc/self/mountinfo in the same
// namespace: the kernel's own cost of writing a table of many stacked mounts, which no reader avoids.
//
//   mounts_bench PLATTWART [mounts] [runs]
//
// Needs root for the namespace; the mounts exist only in it and go with it. Without root it says so and
// ends with status 0.

#include "benchfleet.h"
#include "recorderrun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Table { Machine, Stacked, Separate };

const char *tableName(Table table)
{
    switch (table) {
    case Table::Machine:
        return "the machine's mounts";
    case Table::Stacked:
        return "stacked on one folder";
    case Table::Separate:
        return "on folders of their own";
    }
    return "";
}

void bind(const QString &source, const QString &target)
{
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND,
                nullptr) != 0)
        throw std::runtime_error("cannot bind-mount onto " + target.toStdString());
}

// In this process's new mount namespace, a tmpfs at folder/mnt and the table's mounts of its folder "quelle".
void makeMounts(Table table, const QString &folder, int mounts)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        throw std::runtime_error("cannot make a mount namespace (root is needed)");
    const QString base = QDir(folder).filePath(QStringLiteral("mnt"));
    if (!QDir().mkpath(base) || ::mount("tmpfs", QFile::encodeName(base).constData(), "tmpfs", 0, nullptr) != 0)
        throw std::runtime_error("cannot mount a tmpfs");
    const QString source = base + QStringLiteral("/quelle");
    QDir().mkpath(source);
    if (table == Table::Stacked) {
        const QString stack = base + QStringLiteral("/stapel");
        QDir().mkpath(stack);
        for (int mount = 0; mount < mounts; ++mount)
            bind(source, stack);
    } else if (table == Table::Separate) {
        for (int mount = 0; mount < mounts; ++mount) {
            const QString volume = base + QStringLiteral("/pods/%1/volume").arg(mount);
            QDir().mkpath(volume);
            bind(source, volume);
        }
    }
}

int mountTableLines()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    return table.open(QIODevice::ReadOnly) ? int(table.readAll().count('\n')) : -1;
}

// In a child with the table's namespace: the lines of its mount table and the median of the runs (the first
// run, which warms the caches, not counted), written to the pipe.
void measureInChild(Table table, const QString &folder, const QString &recorder, int mounts, int runs, int pipe)
{
    makeMounts(table, folder, mounts);
    const std::vector<std::string> environment = recorderrun::environmentWithoutDisplay();
    const std::vector<std::string> readTable = {"/bin/sh", "-c", "cat /proc/self/mountinfo >/dev/null"};
    std::vector<double> times;
    std::vector<double> tableTimes;
    for (int run = -1; run < runs; ++run) {
        const double ms = recorderrun::timedRun({recorder.toStdString()}, environment);
        const double tableMs = recorderrun::timedRun(readTable, environment);
        if (run >= 0) {
            times.push_back(ms);
            tableTimes.push_back(tableMs);
        }
    }
    const QByteArray result = QByteArray::number(mountTableLines()) + ' ' + QByteArray::number(bench::median(times))
                              + ' ' + QByteArray::number(bench::median(tableTimes));
    if (::write(pipe, result.constData(), size_t(result.size())) != result.size())
        throw std::runtime_error("cannot report to the parent");
}

struct Measured
{
    int lines = 0;
    double ms = 0;
    double tableMs = 0;   // cat reading the mount table
};

Measured measure(Table table, const QString &folder, const QString &recorder, int mounts, int runs)
{
    int pipes[2];
    if (::pipe(pipes) != 0)
        throw std::runtime_error("no pipe");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipes[0]);
        try {
            measureInChild(table, folder, recorder, mounts, runs, pipes[1]);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "mounts_bench: %s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(pipes[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(pipes[0], buffer, sizeof(buffer) - 1);
    ::close(pipes[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string("the runs ") + tableName(table) + " failed");
    const QList<QByteArray> fields = QByteArray(buffer, int(got)).split(' ');
    return Measured{fields.value(0).toInt(), fields.value(1).toDouble(), fields.value(2).toDouble()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mounts_bench PLATTWART [mounts] [runs]\n");
        return 2;
    }
    const int mounts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
    if (::geteuid() != 0) {
        std::printf("\nrecording run with many mounts: left out, it needs root for a mount namespace\n");
        return 0;
    }
    try {
        QTemporaryDir folder;
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString recorder = recorderrun::prepareRecorder(QString::fromLocal8Bit(argv[1]), folder.path());
        std::printf("\nrecording run with many mounts, median of %d runs each; beyond the table: the run less cat's\n",
                    runs);
        double machineMs = 0;
        for (const Table table : {Table::Machine, Table::Stacked, Table::Separate}) {
            const Measured measured = measure(table, folder.path(), recorder, mounts, runs);
            const double beyondMs = measured.ms - measured.tableMs;
            if (table == Table::Machine)
                machineMs = beyondMs;
            std::printf("  %-24s %6d mounts  run %9.2f ms  cat mountinfo %9.2f ms  beyond the table %9.2f ms %6.2fx\n",
                        tableName(table), measured.lines, measured.ms, measured.tableMs, beyondMs, beyondMs / machineMs);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mounts_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
