/*
 * Turns the overview rows into one status line for monitoring. The line holds a state word, a
 * German summary of the problem drives and, after '|', performance data for free space and, where
 * recorded, used files. The constructor keeps the rows of the named server, compared without case,
 * or all rows for an empty name; state and output rely on these rows being sorted by urgency.
 * output keeps the words within textBytes and the whole line within lineBytes, most urgent drives
 * first. Marks that servermarks picks from the drives' server ids are added to the server name in
 * every label.
 */
#include "drivecheck.h"

#include "daytext.h"
#include "printabletext.h"
#include "servermarks.h"

#include <QStringBuilder>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace {

// Unknown, and any value outside the listed cases, falls through to "UNKNOWN".
QString stateWord(DriveCheck::State state)
{
    switch (state) {
    case DriveCheck::State::Ok:
        return QStringLiteral("OK");
    case DriveCheck::State::Warning:
        return QStringLiteral("WARNING");
    case DriveCheck::State::Critical:
        return QStringLiteral("CRITICAL");
    case DriveCheck::State::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString statusLine(DriveCheck::State state, const QString &text)
{
    return QStringLiteral("PLATTWART ") % stateWord(state) % QStringLiteral(" - ") % text;
}

// A name as it may stand in the line: no line break (the line would end), no '|' (performance data follow it).
QString lineText(const QString &text)
{
    // After printabletext, each '|' becomes '/', so "A|B" reads "A/B".
    return printabletext::of(text).replace(QLatin1Char('|'), QLatin1Char('/'));
}

// A performance label in single quotes: '=' is not allowed in it, a quote is doubled.
QString performanceLabel(const QString &server, const QString &letter)
{
    // Server and letter are joined with '_' before the cleaning, so server "SRV" and letter "C"
    // give 'SRV_C'. '=' becomes '_', and a quote inside the label is doubled before the outer
    // quotes are added.
    QString label = lineText(server % QLatin1Char('_') % letter);
    label.replace(QLatin1Char('='), QLatin1Char('_'));
    return QLatin1Char('\'') % label.replace(QLatin1Char('\''), QStringLiteral("''")) % QLatin1Char('\'');
}

// The free space in MB below which the limit is reached, as a range "N:" (alert below N); empty without
// a capacity.
QString limitRange(const Thresholds::SpaceLimit &limit, const Megabytes &capacity)
{
    if (!capacity || *capacity <= 0)
        return {};
    // Rounds the percentage of capacity up, and a set megabyte limit wins if it is lower. For
    // example, a capacity of 999 at 10 % gives 99.9 and so 100; with a megabyte limit of 50 the
    // range becomes "50:".
    qint64 below = qint64(std::ceil(double(*capacity) * limit.percent / 100.0));
    if (limit.megabytes)
        below = std::min(below, *limit.megabytes);
    return QString::number(below) % QLatin1Char(':');
}

// The used files above which the file limit is reached, as check_disk gives its inode limits ("N": alert
// above N).
QString fileLimitRange(const Thresholds::FileLimit &limit, const FileCounts &files)
{
    // Works like limitRange but on free files, then turns the result into used files. For example,
    // 64 files at 10 % gives ceil(6.4) = 7 free, so the range is 64 - 7 = 57. It is clamped at 0
    // when the limit exceeds the total.
    qint64 below = qint64(std::ceil(double(files.total) * limit.percent / 100.0));
    if (limit.files)
        below = std::min(below, *limit.files);
    return QString::number(std::max<qint64>(files.total - below, 0));
}

// The inode figures as check_disk names them: the used files of the drive's label with " (inodes)".
QString fileData(const OverviewRow &drive, const QString &serverMark)
{
    const DayRow &latest = drive.latest;
    const FileCounts &files = *latest.files;
    QString label = performanceLabel(latest.server + serverMark, latest.letter);
    // The suffix goes in before the closing quote, so 'SRV_C' becomes 'SRV_C (inodes)'.
    label.insert(label.size() - 1, QStringLiteral(" (inodes)"));
    // The fields are label=used;warning;critical;0;total, where used is total minus free.
    return label % QLatin1Char('=') % QString::number(files.total - files.free) % QLatin1Char(';')
           % fileLimitRange(drive.limits.filesWarning, files) % QLatin1Char(';')
           % fileLimitRange(drive.limits.filesCritical, files) % QStringLiteral(";0;") % QString::number(files.total);
}

QString countText(qsizetype count, const char *one, const char *many)
{
    // Only a count of exactly 1 takes the singular; zero takes the plural.
    return QString::number(count) % QLatin1Char(' ') % QLatin1String(count == 1 ? one : many);
}

qsizetype utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

// "; … und 49800 weitere" after the problems named, for those left out.
QString restText(qsizetype count)
{
    // The text starts with "; " so that it can follow a named problem. summary drops those two
    // characters when it names none.
    return QStringLiteral("; … und %1 weitere").arg(count);
}

} // namespace

DriveCheck::DriveCheck(const std::vector<OverviewRow> &rows, const QString &server, const QDate &referenceDay)
    : m_server(server)
    , m_referenceDay(referenceDay)
{
    // An empty server name keeps every row.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(m_drives), [&server](const OverviewRow &row) {
        return server.isEmpty() || row.latest.server.compare(server, Qt::CaseInsensitive) == 0;
    });
}

DriveCheck::State DriveCheck::state() const
{
    // No rows gives Unknown, which matches the unknown text that output writes for this case.
    if (m_drives.empty())
        return State::Unknown;
    // The drives are sorted by urgency: the first one decides.
    switch (m_drives.front().status) {
    case Thresholds::Status::Critical:
        return State::Critical;
    case Thresholds::Status::Warning:
    // A stale drive is reported as Warning, not Critical.
    case Thresholds::Status::Stale:
        return State::Warning;
    case Thresholds::Status::Ok:
        break;
    }
    return State::Ok;
}

QString DriveCheck::output(const QLocale &locale) const
{
    if (m_drives.empty()) {
        return unknownOutput(m_server.isEmpty()
                                 ? QStringLiteral("Die Datenbank enthält keine Aufzeichnung.")
                                 : QStringLiteral("Keine Aufzeichnung von „%1“.").arg(lineText(m_server)));
    }
    std::vector<qint64> serverIds;
    for (const OverviewRow &drive : m_drives)
        serverIds.push_back(drive.serverId);
    // Indexed by drive position in the loop below, one mark per drive in m_drives.
    const QStringList marks = servermarks::marks(serverIds, [this](size_t item, const QString &mark) -> QString {
        return performanceLabel(m_drives[item].latest.server + mark, m_drives[item].latest.letter);
    });
    // head is "PLATTWART <state> - " with no text. summary gets the bytes that are left, less one
    // for the blank before '|'.
    const QString head = statusLine(state(), QString());
    // The words before '|', its blank included, within textBytes.
    QString line = head % summary(locale, textBytes - utf8Bytes(head) - 1) % QStringLiteral(" |");
    // The most urgent drives' data, as many as the line holds with its line end.
    qsizetype bytes = utf8Bytes(line) + 1;
    for (size_t item = 0; item < m_drives.size(); ++item) {
        const QString data = QLatin1Char(' ') % performanceData(m_drives[item], marks[qsizetype(item)]);
        // Sizes are counted in UTF-8 bytes, because umlauts and '…' take more than one byte.
        bytes += utf8Bytes(data);
        // The loop stops at the first drive that does not fit, so a later, shorter entry never
        // gets in ahead of a more urgent one.
        if (bytes > lineBytes)
            break;
        line += data;
    }
    return line % QLatin1Char('\n');
}

QString DriveCheck::unknownOutput(const QString &message)
{
    return statusLine(State::Unknown, lineText(message)) % QLatin1Char('\n');
}

QString DriveCheck::summary(const QLocale &locale, qsizetype room) const
{
    // Machines are counted by distinct server name as recorded, with case.
    std::set<QString> machines;
    qsizetype problems = 0;
    for (const OverviewRow &drive : m_drives) {
        machines.insert(drive.latest.server);
        // The comparison adds 1 for each drive that is not Ok.
        problems += drive.status != Thresholds::Status::Ok;
    }
    const qsizetype drives = qsizetype(m_drives.size());
    if (problems == 0) {
        return countText(drives, "Laufwerk", "Laufwerke") % QStringLiteral(" auf ")
               % countText(qsizetype(machines.size()), "Rechner", "Rechnern") % QStringLiteral(" in Ordnung");
    }
    // For example, "3 von 12 Laufwerken auffällig: ".
    QString text = QStringLiteral("%1 von %2 auffällig: ").arg(problems).arg(countText(drives, "Laufwerk", "Laufwerken"));
    // The most urgent come first; each is named while the words of those left out still fit after it.
    qsizetype named = 0;
    // Room is reserved up front for the rest text with all the problems. Any smaller remainder has
    // no more digits, so the reservation covers whatever is left out.
    qsizetype bytes = utf8Bytes(text) + utf8Bytes(restText(problems));
    for (const OverviewRow &drive : m_drives) {
        if (drive.status == Thresholds::Status::Ok)
            continue;
        const QString words = (named == 0 ? QString() : QStringLiteral("; ")) % problem(drive, m_referenceDay, locale);
        bytes += utf8Bytes(words);
        // As with the data, naming stops at the first problem that does not fit.
        if (bytes > room)
            break;
        text += words;
        ++named;
    }
    // For example, with 5 problems and 2 named, "; … und 3 weitere" is added. With none named,
    // mid(2) drops the "; ", so "… und 5 weitere" follows the colon directly.
    return named == problems ? text : text % restText(problems - named).mid(named == 0 ? 2 : 0);
}

QString DriveCheck::problem(const OverviewRow &drive, const QDate &referenceDay, const QLocale &locale)
{
    const DayRow &latest = drive.latest;
    QStringList details;
    // A missing free size is shown as 0 MB next to the percentage.
    if (latest.freePercent)
        details << daytext::percent(latest.freePercent, locale) % QStringLiteral(" frei (")
                       % daytext::megabytes(latest.freeMb.value_or(0), locale) % QLatin1Char(')');
    // The file detail appears only when the file counts reach a limit level.
    if (latest.files && drive.limits.fileLevel(latest) != Thresholds::SpaceLevel::Normal)
        details << daytext::percent(latest.files->freePercent(), locale) % QStringLiteral(" der Dateien frei (")
                       % locale.toString(latest.files->free) % QStringLiteral(" von ")
                       % locale.toString(latest.files->total) % QLatin1Char(')');
    const Forecast::Outcome outcome = drive.forecast.outcome();
    // The forecast is named only when it predicts a full drive or finds one already full.
    if (outcome == Forecast::Outcome::FullOn || outcome == Forecast::Outcome::AlreadyFull)
        details << drive.forecast.text(locale);
    // A drive is stale once the days since its last recording exceed staleDays: with 3, a
    // recording 4 days before the reference day is named.
    if (latest.day.daysTo(referenceDay) > drive.limits.staleDays)
        details << QStringLiteral("letzte Aufzeichnung am ") % daytext::date(latest.day);
    const QString name = lineText(latest.server) % QLatin1Char(' ') % lineText(latest.letter) % QLatin1Char(' ')
                         % Thresholds::statusText(drive.status);
    // Name, letter and status are followed by the details in parentheses, joined by ", ", only if
    // there are any.
    return details.isEmpty() ? name : name % QStringLiteral(" (") % details.join(QStringLiteral(", ")) % QLatin1Char(')');
}

QString DriveCheck::performanceData(const OverviewRow &drive, const QString &serverMark)
{
    const DayRow &latest = drive.latest;
    // "U" stands for an undetermined value when no free space is recorded. Without a capacity, the
    // maximum field stays empty and limitRange gives empty ranges.
    const QString value = latest.freeMb ? QString::number(*latest.freeMb) % QStringLiteral("MB") : QStringLiteral("U");
    const QString capacity = latest.capacityMb ? QString::number(*latest.capacityMb) : QString();
    // The fields are label=free;warning;critical;0;capacity, with both ranges in the "N:" form
    // (alert below N).
    const QString space = performanceLabel(latest.server + serverMark, latest.letter) % QLatin1Char('=') % value
                          % QLatin1Char(';') % limitRange(drive.limits.warning, latest.capacityMb) % QLatin1Char(';')
                          % limitRange(drive.limits.critical, latest.capacityMb) % QStringLiteral(";0;") % capacity;
    return latest.files ? space % QLatin1Char(' ') % fileData(drive, serverMark) : space;
}
