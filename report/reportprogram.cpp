#include "reportprogram.h"

#include "console.h"
#include "database.h"
#include "dayreport.h"
#include "reportoutput.h"
#include "stderrprovidernotice.h"
#include "usageerror.h"

namespace {

int reportError(const QString &message, int status)
{
    console::writeErrorLine(QStringLiteral("plattwart-report: ") + message);
    return status;
}

} // namespace

ReportProgram::ReportProgram(QString iniPath)
    : m_iniPath(std::move(iniPath))
    , m_locale(QLocale::German, QLocale::Germany)
{
}

int ReportProgram::run(const QStringList &arguments)
{
    const ReportCommandLine::Command command = ReportCommandLine::commandOf(arguments);
    try {
        const ReportCommandLine commandLine(arguments);
        if (commandLine.helpRequested()) {
            reportoutput::write(ReportCommandLine::helpText(commandLine.command()).toUtf8());
            return 0;
        }
        runCommand(commandLine);
    } catch (const UsageError &error) {
        return reportError(error.message(), ReportCommandLine::usageExitStatus(command));
    } catch (const PlattwartError &error) {
        return reportError(error.message(), 1);
    }
    return 0;
}

void ReportProgram::runCommand(const ReportCommandLine &commandLine)
{
    Database database;
    switch (commandLine.command()) {
    case ReportCommandLine::Command::Tag:
        writeTag(commandLine, database);
        break;
    case ReportCommandLine::Command::None:
        break;
    }
}

void ReportProgram::openDatabase(Database &database) const
{
    StderrProviderNotice notice;
    configuration::OpenConfiguredConnection(database, notice, m_iniPath);
}

void ReportProgram::writeTag(const ReportCommandLine &commandLine, Database &database) const
{
    const QStringList arguments = commandLine.arguments();
    const QDate day = arguments.isEmpty() ? QDate::currentDate() : ReportCommandLine::date(arguments.first());
    openDatabase(database);
    const DayReport report(database, day);
    reportoutput::write(commandLine.isSet(QStringLiteral("--csv")) ? report.csv() : report.text(m_locale).toUtf8());
}
