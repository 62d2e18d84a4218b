#pragma once

#include "reportcommandline.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <vector>

class Database;
class MorningReport;
struct DriveFacts;

// The program plattwart-report: follows its command line on the database that the INI file names and
// writes the command's output. Gives the exit status: 0 done, 1 an error, 2 a usage error; the check has
// the monitoring plugins' statuses, 3 (UNKNOWN) for every failure, and says so on standard output too.
class ReportProgram
{
public:
    explicit ReportProgram(QString iniPath);

    int run(const QStringList &arguments);

private:
    void runCommand(const ReportCommandLine &commandLine);
    int check(const ReportCommandLine &commandLine);
    void openDatabase(Database &database) const;
    std::vector<DriveFacts> driveFacts(const QDate &referenceDay) const;
    static std::vector<DriveFacts> overviewFacts(Database &database, const QDate &referenceDay);
    void writeTag(const ReportCommandLine &commandLine) const;
    void writeOverview(const ReportCommandLine &commandLine) const;
    void writeMetrics(const ReportCommandLine &commandLine) const;
    // plattwart-report prognosen: every missing or outdated kept forecast.
    void keepForecasts() const;
    void writeMorningReport(const ReportCommandLine &commandLine) const;
    MorningReport morningReport(const ReportCommandLine &commandLine) const;

    QString m_iniPath;
    QLocale m_locale;
};
