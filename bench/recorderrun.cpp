/*
 * Helpers that time whole runs of a program the way a cron job would start them.
 * environmentWithoutDisplay copies this process's environment without the variables Qt could use
 * to find a display, and timedRun spawns one command with such an environment, waits for it and
 * measures it. prepareRecorder sets up a folder before any timing: a copy of the recorder, a
 * "plattwart.ini" beside it, and a SQLite database built by createDatabase. Every failure is
 * reported by throwing std::runtime_error.
 */
#include "recorderrun.h"

#include "benchfleet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

// The process's own environment list, read entry by entry below; it ends with a null pointer.
extern char **environ;

namespace recorderrun {

std::vector<std::string> environmentWithoutDisplay()
{
    std::vector<std::string> result;
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        // rfind with position 0 only matches at the start of the string, so this is a prefix test:
        // "DISPLAY=..." is dropped, but a name that merely contains DISPLAY later in it is kept.
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0
            && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            result.push_back(entry);
    }
    return result;
}

double timedRun(const std::vector<std::string> &command, const std::vector<std::string> &environment)
{
    // These pointers point into the strings of command and environment, which stay alive for the
    // whole call, so the arrays stay valid while posix_spawn reads them.
    std::vector<char *> argv;
    for (const std::string &argument : command)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn does no PATH search, so command[0] must be a path such as "/bin/sh" or the
    // copied recorder. The timer starts before the spawn, so process start-up counts toward the
    // time.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A child killed by a signal has WIFEXITED false, so it counts as a failure just like a
    // nonzero exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command[0] + " failed");
    return ms;
}

void createDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    const std::string schema = bench::schemaScript("sqlite.sql");
    // sqlite3_open creates the file if it is missing, and sqlite3_exec runs every statement of the
    // schema script in turn; the handle is closed whether or not either step succeeded.
    const bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok)
        throw std::runtime_error("cannot create " + path.toStdString());
}

QString prepareRecorder(const QString &program, const QString &folder)
{
    const QString recorder = QDir(folder).filePath(QStringLiteral("plattwart"));
    // QFile::copy does not overwrite, so this fails if the folder already holds a "plattwart".
    if (!QFile::copy(program, recorder))
        throw std::runtime_error("cannot copy " + program.toStdString());
    QFile ini(QDir(folder).filePath(QStringLiteral("plattwart.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write plattwart.ini");
    // The Data Source name matches the database file that createDatabase makes in this same folder
    // just below.
    QTextStream(&ini) << "[DB]\nProvider=Provider=SQLite;Data Source=plattwart.db\n";
    ini.close();
    createDatabase(QDir(folder).filePath(QStringLiteral("plattwart.db")));
    return recorder;
}

} // namespace recorderrun
