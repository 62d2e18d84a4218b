#pragma once

#include "recordingfixture.h"
#include "testdatabase.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// The built plattwart, copied into a folder with its "plattwart.ini" and run as a user or cron would:
// what the tests of the recorder program share.

struct Finished
{
    int exitCode = -1;
    QString errorOutput;
};

// Where no display exists: no DISPLAY, no Wayland, no platform chosen.
QProcessEnvironment headless();
QProcessEnvironment offscreen();

// A folder that holds a copy of the program.
class ProgramFolder
{
public:
    // With an empty letter memory beside the program, as after a first run on a machine without drives
    // but C:, so that a first run does not report the memory as missing.
    ProgramFolder();

    bool isReady() const { return m_ready; }
    QString path() const { return m_folder.path(); }
    QString program() const { return m_program; }
    QString letterMemory() const { return m_folder.filePath(QStringLiteral("laufwerke.state")); }

    void writeIni(const QByteArray &content) const;
    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment = headless()) const;
    // Runs the program in a UTS namespace of its own whose host name is hostName.
    Finished runAs(const QByteArray &hostName) const;
    Finished run(const QStringList &arguments = {}, const QProcessEnvironment &environment = headless()) const;
    static Finished finish(QProcess &process);

private:
    QTemporaryDir m_folder;
    QString m_program;
    bool m_ready = false;
};

// A fixed disk as statvfs measures its mount point, in MB as the survey rounds them.
struct DiskFigures
{
    QString letter;
    QString mountPoint;
    qint64 capacity = 0;
    qint64 free = 0;
};

QList<DiskFigures> fixedDisks();
// The fixed disks as the program will list them; none of them is measured.
qsizetype fixedDiskCount();

// The rows Laufwerk|Kapazitaet|Frei of the Laufwerke table, by letter, where the condition holds.
QStringList driveFigures(const TestDatabase &fixture, const QString &where = QString());
QString machineName();
// The letters that the memory beside the program holds, by the file systems' identities.
QHash<QString, QChar> rememberedLetters(const ProgramFolder &folder);
// A "plattwart.ini" naming connectionString, with key set to value where a value is given.
QByteArray iniWith(const QString &connectionString, const QString &key, const QString &value);

// A second session on the fixture's database that holds Laufwerke locked until it ends.
struct LockingSession
{
    explicit LockingSession(const TestDatabase &fixture);

    // The server process of the session that waits for the lock; 0 when none waits within 10 seconds.
    qint64 waitingBackend();

    Database database;
    bool locked = false;
};
