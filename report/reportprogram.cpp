/*
 * Runs one plattwart-report command. run parses the arguments and answers help; it sends the check
 * to check() and every other command through runCommand to its writer. Each writer opens the
 * database that the INI names, reads drive facts for a reference day, judges them where needed,
 * and writes text, CSV, metrics, a mail or a page through reportoutput. Errors travel as
 * exceptions up to run, which turns them into a line on standard error and an exit status; for the
 * check, run also prints the UNKNOWN line.
 */
#include "reportprogram.h"

#include "configuredconnection.h"
#include "console.h"
#include "database.h"
#include "dayreport.h"
#include "drivechart.h"
#include "drivecheck.h"
#include "drivehistory.h"
#include "forecastkeeper.h"
#include "fleetdigest.h"
#include "fleetjudge.h"
#include "mailheader.h"
#include "metricsreport.h"
#include "morningreport.h"
#include "overviewquery.h"
#include "overviewreport.h"
#include "reportoutput.h"
#include "stderrprovidernotice.h"
#include "usageerror.h"

#include <QDateTime>
#include <QSysInfo>

namespace {

using Command = ReportCommandLine::Command;

// Hands the caller's status back, so that a catch can report and return in one expression.
int reportError(const QString &message, int status)
{
    console::writeErrorLine(QStringLiteral("plattwart-report: ") + message);
    return status;
}

// The check's answer where it cannot judge: the message on standard error as for every command, and the
// UNKNOWN line on standard output, which is all that a monitoring system shows.
int checkUnknown(const QString &message)
{
    console::writeErrorLine(QStringLiteral("plattwart-report: ") + message);
    try {
        reportoutput::write(DriveCheck::unknownOutput(message).toUtf8());
    } catch (const PlattwartError &) {
        // Standard output is gone; the exit status still tells.
    }
    return int(DriveCheck::State::Unknown);
}

QDate dayOrToday(const QStringList &texts)
{
    // Only the first text counts; no text means the machine's current local day.
    return texts.isEmpty() ? QDate::currentDate() : ReportCommandLine::date(texts.first());
}

QDate referenceDayOf(const ReportCommandLine &commandLine)
{
    const QString stichtag = QStringLiteral("--stichtag");
    // A one-element list lets --stichtag go through the same parsing as tag's plain date argument.
    return dayOrToday(commandLine.isSet(stichtag) ? QStringList{commandLine.value(stichtag)} : QStringList());
}

// The recipients of the morning mail; a run that writes neither a mail nor a page is a usage error.
std::vector<MailAddress> recipients(const ReportCommandLine &commandLine)
{
    std::vector<MailAddress> to;
    // Addresses are parsed in the order given, before any database work, since writeMorningReport
    // calls this first.
    for (const QString &text : commandLine.values(QStringLiteral("--an")))
        to.push_back(MailAddress::parse(text));
    if (to.empty() && !commandLine.isSet(QStringLiteral("--html")))
        throw UsageError(QStringLiteral("„bericht“ braucht einen Empfänger (--an ADRESSE) oder eine Seite (--html DATEI)."));
    // The two switches are checked only for appearing together; with neither given, the digest
    // gets false for --alle.
    if (commandLine.isSet(QStringLiteral("--alle")) && commandLine.isSet(QStringLiteral("--nur-probleme")))
        throw UsageError(QStringLiteral("„--alle“ und „--nur-probleme“ schließen einander aus."));
    return to;
}

} // namespace

ReportProgram::ReportProgram(QString iniPath)
    : m_iniPath(std::move(iniPath))
    , m_locale(QLocale::German, QLocale::Germany)
{
}

int ReportProgram::run(const QStringList &arguments)
{
    // The command is read before parsing, so even a usage error thrown by the constructor gets the
    // check's UNKNOWN answer and status.
    const Command command = ReportCommandLine::commandOf(arguments);
    try {
        const ReportCommandLine commandLine(arguments);
        if (commandLine.helpRequested()) {
            reportoutput::write(ReportCommandLine::helpText(commandLine.command()).toUtf8());
            return 0;
        }
        // The check's judged state becomes the exit status; every other command exits 0 unless it
        // throws.
        if (command == Command::Pruefen)
            return check(commandLine);
        runCommand(commandLine);
    } catch (const UsageError &error) {
        if (command == Command::Pruefen)
            return checkUnknown(error.message());
        return reportError(error.message(), ReportCommandLine::usageExitStatus(command));
    } catch (const PlattwartError &error) {
        return command == Command::Pruefen ? checkUnknown(error.message()) : reportError(error.message(), 1);
    } catch (const std::exception &error) {
        // A std::exception's text is decoded from the local 8-bit encoding.
        const QString message = QString::fromLocal8Bit(error.what());
        return command == Command::Pruefen ? checkUnknown(message) : reportError(message, 1);
    }
    return 0;
}

void ReportProgram::runCommand(const ReportCommandLine &commandLine)
{
    switch (commandLine.command()) {
    case Command::Tag:
        writeTag(commandLine);
        break;
    case Command::Uebersicht:
        writeOverview(commandLine);
        break;
    case Command::Metriken:
        writeMetrics(commandLine);
        break;
    case Command::Bericht:
        writeMorningReport(commandLine);
        break;
    case Command::Prognosen:
        keepForecasts();
        break;
    // Pruefen never arrives here, since run handles it first. A command line that reaches here
    // never holds None, because run returns after help.
    case Command::Pruefen:
    case Command::None:
        break;
    }
}

int ReportProgram::check(const ReportCommandLine &commandLine)
{
    // Limits from the command line are passed beside those read from the INI.
    const FleetJudge judge(Thresholds::read(m_iniPath), commandLine.thresholdOverrides());
    const QDate today = QDate::currentDate();
    // The check always judges against today, as it has no --stichtag. Without --server the value
    // is a null string.
    const DriveCheck check(judge.judge(driveFacts(today), today), commandLine.value(QStringLiteral("--server")), today);
    reportoutput::write(check.output(m_locale).toUtf8());
    return int(check.state());
}

void ReportProgram::openDatabase(Database &database) const
{
    StderrProviderNotice notice;
    configuration::OpenConfiguredConnection(database, notice, m_iniPath);
}

// Opens a database for this one query; it closes when the function returns.
std::vector<DriveFacts> ReportProgram::driveFacts(const QDate &referenceDay) const
{
    Database database;
    openDatabase(database);
    return overviewFacts(database, referenceDay);
}

// The overview's facts; a database read the slower way says on standard error how to make it faster.
std::vector<DriveFacts> ReportProgram::overviewFacts(Database &database, const QDate &referenceDay)
{
    OverviewQuery query(database);
    std::vector<DriveFacts> facts = query.run(referenceDay);
    if (!query.upgradeHint().isEmpty())
        console::writeErrorLine(QStringLiteral("plattwart-report: ") + query.upgradeHint());
    return facts;
}

void ReportProgram::writeTag(const ReportCommandLine &commandLine) const
{
    const QDate day = dayOrToday(commandLine.arguments());
    Database database;
    openDatabase(database);
    // tag reads its day from the plain argument rather than --stichtag, and judges nothing, so it
    // needs no thresholds.
    const DayReport report(database, day);
    reportoutput::write(commandLine.isSet(QStringLiteral("--csv")) ? report.csv() : report.text(m_locale).toUtf8());
}

void ReportProgram::writeOverview(const ReportCommandLine &commandLine) const
{
    const QDate day = referenceDayOf(commandLine);
    const FleetJudge judge(Thresholds::read(m_iniPath));
    // --nur-probleme filters after judging, so the rows that remain show their judged status.
    const OverviewReport report(judge.judge(driveFacts(day), day), commandLine.isSet(QStringLiteral("--nur-probleme")));
    reportoutput::write(commandLine.isSet(QStringLiteral("--csv")) ? report.csv() : report.text(m_locale).toUtf8());
}

void ReportProgram::keepForecasts() const
{
    Database database;
    // Write access is set before opening, because prognosen stores what it computes.
    database.setAccess(Database::Access::Write);
    openDatabase(database);
    const qint64 kept = ForecastKeeper(database).keepMissing();
    // The count is formatted in the German locale, so 1234 prints as "1.234".
    reportoutput::write(QStringLiteral("%1 Prognosen berechnet und gespeichert.\n").arg(m_locale.toString(kept)).toUtf8());
}

void ReportProgram::writeMetrics(const ReportCommandLine &commandLine) const
{
    const QString output = QStringLiteral("--ausgabe");
    // A target that is no file is refused before the database is asked.
    if (commandLine.isSet(output))
        reportoutput::requireReplaceable(commandLine.value(output));
    // The metrics judge nothing, so thresholds of "plattwart.ini" do not matter to them.
    const MetricsReport report(driveFacts(QDate::currentDate()));
    // replaceFile checks the path again, since it may change while the database is read.
    if (commandLine.isSet(output))
        reportoutput::replaceFile(commandLine.value(output), report.text());
    else
        reportoutput::write(report.text());
}

void ReportProgram::writeMorningReport(const ReportCommandLine &commandLine) const
{
    // Recipients and conflicting switches are checked first, before the host name is read or the
    // database is opened.
    const std::vector<MailAddress> to = recipients(commandLine);
    const QString von = QStringLiteral("--von");
    const QString host = QSysInfo::machineHostName();
    // Without --von, the sender is built from this machine's host name, which also goes into the
    // Message-ID below.
    const MailAddress from = commandLine.isSet(von) ? MailAddress::parse(commandLine.value(von)) : MailAddress::ofService(host);
    const MorningReport report = morningReport(commandLine);
    const QString html = QStringLiteral("--html");
    // The page is written before the mail, so a failing page write throws and no mail is written.
    // With both options set, page and mail come from the same report.
    if (commandLine.isSet(html))
        reportoutput::replaceFile(commandLine.value(html), report.page());
    if (!to.empty())
        reportoutput::write(report.message(from, to, mailheader::messageId(host)));
}

MorningReport ReportProgram::morningReport(const ReportCommandLine &commandLine) const
{
    const QDate day = referenceDayOf(commandLine);
    const FleetJudge judge(Thresholds::read(m_iniPath));
    const QString server = commandLine.value(QStringLiteral("--server"));
    Database database;
    openDatabase(database);
    // FleetDigest gets the judged rows of the chosen server only, the earlier recordings it
    // compares with, and whether drives that are OK are included.
    const FleetDigest digest(day, FleetDigest::ofServer(judge.judge(overviewFacts(database, day), day), server),
                             EarlierRecordings(database, FleetDigest::earlierDays(day)),
                             commandLine.isSet(QStringLiteral("--alle")));
    std::vector<DriveDays> histories;
    // Histories follow the digest's problem order and stop at chartsShown, so only the first
    // problems get a chart.
    for (const OverviewRow &row : digest.problems()) {
        if (histories.size() == size_t(MorningReport::chartsShown))
            break;
        // Each history ends on the reference day and spans DriveChart::pastDays days. With
        // pastDays 30 it starts at day.addDays(-29).
        histories.push_back(DriveHistory(database, row.latest.server, row.latest.letter)
                                .days(day.addDays(1 - DriveChart::pastDays), day));
    }
    // The current date and time go in as the report's time of writing.
    return MorningReport(digest, histories, m_locale, QDateTime::currentDateTime());
}
