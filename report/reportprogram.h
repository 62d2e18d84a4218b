#pragma once

#include "reportcommandline.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

class Database;

// The program plattwart-report: follows its command line on the database that the INI file names and
// writes the command's output. Gives the exit status: 0 done, 1 an error, 2 a usage error; the check
// has its own statuses, 3 (UNKNOWN) for every failure.
class ReportProgram
{
public:
    explicit ReportProgram(QString iniPath);

    int run(const QStringList &arguments);

private:
    void runCommand(const ReportCommandLine &commandLine);
    void openDatabase(Database &database) const;
    void writeTag(const ReportCommandLine &commandLine, Database &database) const;

    QString m_iniPath;
    QLocale m_locale;
};
