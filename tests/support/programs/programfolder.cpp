/*
 * Runs the built plattwart program as a separate process in a temporary folder of its own, next to
 * a fresh letter memory file and an optional "plattwart.ini". Each run controls its environment,
 * e.g. without a display, and waits at most two minutes. The free functions read the machine's
 * fixed disks through LinuxDrivePlatform and statvfs, to be compared with the rows the program
 * records. LockingSession holds an exclusive lock on Laufwerke from a second connection and finds
 * the backend blocked on it.
 */
#include "programfolder.h"

#include "connectionstring.h"
#include "lettermemoryfile.h"
#include "linuxdriveplatform.h"
#include "tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>

namespace {

qint64 roundedMb(double bytes)
{
    // Bytes to MiB, rounded to nearest with halves away from zero, e.g. 1572864 bytes is 1.5 MiB
    // and gives 2.
    return std::llround(bytes / 1024.0 / 1024.0);
}

} // namespace

QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables and no platform plugin set, Qt finds no display to open.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = headless();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

ProgramFolder::ProgramFolder()
{
    m_program = m_folder.filePath(QStringLiteral("plattwart"));
    m_ready = QFile::copy(QStringLiteral(PLATTWART_PROGRAM), m_program);
    QFile memory(letterMemory());
    // Ready only when both the program copy and the letter memory write succeeded.
    m_ready = m_ready && memory.open(QIODevice::WriteOnly) && memory.write("# Noch keine Buchstaben\n") > 0;
}

void ProgramFolder::writeIni(const QByteArray &content) const
{
    QFile file(m_folder.filePath(QStringLiteral("plattwart.ini")));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

void ProgramFolder::start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment) const
{
    process.setProcessEnvironment(environment);
    // The working directory is the system temp folder, not the program folder.
    process.setWorkingDirectory(QDir::tempPath());
    process.start(m_program, arguments);
}

Finished ProgramFolder::runAs(const QByteArray &hostName) const
{
    QProcess process;
    process.setProcessEnvironment(headless());
    // unshare --uts gives the shell a UTS namespace of its own, so writing the host name affects
    // only this process and the program it execs. "sh" fills $0, so the host name is $1 and the
    // program $2, and neither is pasted into the script text.
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf '%s\\n' \"$1\" > /proc/sys/kernel/hostname && exec \"$2\""),
                   QStringLiteral("sh"), QString::fromUtf8(hostName), m_program});
    return finish(process);
}

Finished ProgramFolder::run(const QStringList &arguments, const QProcessEnvironment &environment) const
{
    QProcess process;
    start(process, arguments, environment);
    return finish(process);
}

Finished ProgramFolder::finish(QProcess &process)
{
    Finished result;
    // Waits at most 120 seconds. On a timeout or crash, exitCode keeps Finished's default and
    // errorOutput holds the reason.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.errorOutput = QStringLiteral("did not end normally: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QList<DiskFigures> fixedDisks()
{
    LinuxDrivePlatform platform;
    platform.refresh();
    QList<DiskFigures> disks;
    for (const MountedDrive &drive : platform.driveMap().drives()) {
        if (drive.type != DriveType::Fixed)
            continue;
        DiskFigures disk{drive.letter, drive.mount.mountPoint};
        struct statvfs figures {};
        if (::statvfs(QFile::encodeName(disk.mountPoint).constData(), &figures) == 0) {
            // Capacity counts all blocks, free only those available to unprivileged users
            // (f_bavail). When statvfs fails, the disk keeps DiskFigures' default figures.
            disk.capacity = roundedMb(double(figures.f_blocks) * double(figures.f_frsize));
            disk.free = roundedMb(double(figures.f_bavail) * double(figures.f_frsize));
        }
        disks << disk;
    }
    return disks;
}

qsizetype fixedDiskCount()
{
    LinuxDrivePlatform platform;
    platform.refresh();
    const QList<MountedDrive> &drives = platform.driveMap().drives();
    return std::count_if(drives.begin(), drives.end(), [](const MountedDrive &drive) { return drive.type == DriveType::Fixed; });
}

QStringList driveFigures(const TestDatabase &fixture, const QString &where)
{
    // where is pasted into the SQL as is, e.g. "WHERE ServerID = 1".
    return cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet, Frei FROM Laufwerke %1 ORDER BY Laufwerk").arg(where));
}

QString machineName()
{
    return tools::ComputerNameText().left(50);
}

QHash<QString, QChar> rememberedLetters(const ProgramFolder &folder)
{
    QHash<QString, QChar> letters;
    const LetterMemoryFile::Reading reading = LetterMemoryFile(folder.letterMemory()).read();
    // Turns the memory's letter-to-identity map into identity-to-letter.
    for (auto entry = reading.memory.letters().begin(); entry != reading.memory.letters().end(); ++entry)
        letters.insert(entry->identity, entry.key());
    return letters;
}

QByteArray iniWith(const QString &connectionString, const QString &key, const QString &value)
{
    ConnectionString settings = ConnectionString::parse(connectionString);
    // An empty value leaves the key as the connection string has it.
    if (!value.isEmpty())
        settings.setValue(key, value);
    return "[DB]\nProvider=" + settings.toString().toUtf8() + '\n';
}

LockingSession::LockingSession(const TestDatabase &fixture)
{
    database.setConnectionString(fixture.connectionString());
    database.open();
    // locked is true only when neither statement threw. The open transaction keeps the lock until
    // the session's connection ends.
    locked = TestDatabase::thrownMessage([this] {
                 database.exec(QStringLiteral("BEGIN"));
                 database.exec(QStringLiteral("LOCK TABLE Laufwerke IN ACCESS EXCLUSIVE MODE"));
             }).isNull();
}

qint64 LockingSession::waitingBackend()
{
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 10 seconds and returns the first backend in this database
    // waiting on a lock, or 0. Query errors are swallowed and the loop simply tries again.
    while (waited.elapsed() < 10000) {
        qint64 backend = 0;
        // Inside this session's transaction the server's view of its sessions stays as first read.
        TestDatabase::thrownMessage([&] {
            database.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            QueryResult query = database.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = "
                                                             "current_database() AND wait_event_type = 'Lock'"));
            if (query.next())
                backend = query.value(0).toLongLong();
        });
        if (backend > 0)
            return backend;
        QTest::qWait(20);
    }
    return 0;
}
