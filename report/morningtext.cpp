/*
 * Builds the plain text of the morning report line by line. write() collects the title, the
 * summary and the sections in a fixed order: problems grouped by status, stopped machines, falls,
 * totals and the other drives, then a signature. Only at the end is each line made printable and
 * wrapped to 76 characters. Sections without entries are left out, except the totals.
 */
#include "morningtext.h"

#include "digesttext.h"
#include "printabletext.h"

#include <QStringBuilder>
#include <QStringList>

namespace morningtext {

namespace {

// The widest line the text part aims for; a line without a usable blank may stay longer.
constexpr int lineLength = 76;

// A line longer than a mail program shows, broken at blanks (never between a number and its unit, which a
// no-break space holds together); the rest indented two more than the line.
QStringList wrapped(const QString &line)
{
    QStringList lines;
    QString rest = line;
    // The line's leading blanks plus two; for example "  Frei: …" gives an indent of 4 for its
    // continuation lines.
    const qsizetype indent = line.size() - QStringView(line).trimmed().size() + 2;
    while (rest.size() > lineLength) {
        // Searching back from index 76 finds a blank at position 76 or less, so the piece before
        // it is at most 76 characters.
        qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), lineLength);
        // Blanks that digesttext::holdsUnit reports as sitting between a number and its unit are
        // passed over, moving further left.
        while (blank > indent && digesttext::holdsUnit(rest, blank))
            blank = rest.lastIndexOf(QLatin1Char(' '), blank - 1);
        // When no blank lies beyond the indent, the rest stays as one long line and is not cut
        // mid-word.
        if (blank <= indent)
            break;
        lines << rest.left(blank);
        // The blank itself is dropped; for example a 90-character line with no indent, broken at
        // 70, gives 70 characters and then 2 blanks plus the remaining 19.
        rest = QString(indent, QLatin1Char(' ')) + rest.mid(blank + 1);
    }
    return lines << rest;
}

void addSection(QStringList &lines, const QString &title)
{
    // A blank line, the title, and a dashed underline exactly as long as the title.
    lines << QString() << title << QString(title.size(), QLatin1Char('-'));
}

void addDrive(QStringList &lines, const OverviewRow &row, const FleetDigest &digest, const QLocale &locale)
{
    lines << digesttext::driveName(row.latest);
    lines << QStringLiteral("  ") % digesttext::freeText(row.latest, locale);
    if (const QString files = digesttext::filesText(row, locale); !files.isEmpty())
        lines << QStringLiteral("  ") % files;
    if (const QString trend = digesttext::trendText(row, locale); !trend.isEmpty())
        lines << QStringLiteral("  ") % trend;
    lines << QStringLiteral("  ") % digesttext::forecastText(row, locale);
    // The last-recording line appears only for drives whose latest day differs from the reference
    // day.
    if (row.latest.day != digest.referenceDay())
        lines << QStringLiteral("  ") % digesttext::lastRecordingText(row.latest.day, digest.referenceDay(), locale);
}

// The end of a list that leaves entries out: "… und 49.800 weitere".
void addMore(QStringList &lines, int count, const QLocale &locale)
{
    if (const QString more = digesttext::moreText(count, locale); !more.isEmpty())
        lines << more;
}

void addProblems(QStringList &lines, const FleetDigest &digest, const QLocale &locale)
{
    std::optional<Thresholds::Status> section;
    for (const OverviewRow &row : digest.problems()) {
        // A new section starts whenever the status differs from the previous drive's, and the run
        // that ends gets its count of unlisted drives first.
        if (section != row.status) {
            if (section)
                addMore(lines, digest.unlisted(*section), locale);
            section = row.status;
            addSection(lines, digesttext::sectionTitle(row.status));
        }
        addDrive(lines, row, digest, locale);
    }
    // Closes the last run; nothing is written when there are no problems.
    if (section)
        addMore(lines, digest.unlisted(*section), locale);
}

void addOthers(QStringList &lines, const FleetDigest &digest, const QLocale &locale)
{
    // No section at all when no drive is Ok.
    if (digest.okRows().empty())
        return;
    addSection(lines, digesttext::othersTitle());
    for (const OverviewRow &row : digest.okRows())
        lines << digesttext::driveName(row.latest) % QStringLiteral(": ") % digesttext::freeText(row.latest, locale);
    addMore(lines, digest.unlisted(Thresholds::Status::Ok), locale);
}

void addStopped(QStringList &lines, const FleetDigest &digest, const QLocale &locale)
{
    if (digest.stoppedMachines().empty())
        return;
    addSection(lines, digesttext::stoppedTitle());
    for (const FleetDigest::StoppedMachine &machine : digest.stoppedMachines())
        lines << machine.server % QStringLiteral(": ")
                     % digesttext::lastRecordingText(machine.lastDay, digest.referenceDay(), locale);
    addMore(lines, digest.unlistedStoppedMachines(), locale);
}

void addFalls(QStringList &lines, const FleetDigest &digest, const QLocale &locale)
{
    if (digest.falls().empty())
        return;
    addSection(lines, digesttext::fallsTitle());
    for (const FleetDigest::Fall &fall : digest.falls())
        lines << digesttext::driveName(fall.row.latest) % QStringLiteral(": ") % digesttext::fallText(fall, locale);
}

void addTotals(QStringList &lines, const FleetDigest &digest, const QLocale &locale)
{
    addSection(lines, digesttext::totalsTitle());
    lines << digesttext::totalsText(digest.totals(), locale);
    if (const QString change = digesttext::weekChangeText(digest, locale); !change.isEmpty())
        lines << change;
}

} // namespace

QString write(const FleetDigest &digest, const QLocale &locale, const QDateTime &made)
{
    // The title and summary come first and always appear.
    QStringList lines{digesttext::title(digest.referenceDay()), digest.summary(locale)};
    addProblems(lines, digest, locale);
    addStopped(lines, digest, locale);
    addFalls(lines, digest, locale);
    addTotals(lines, digest, locale);
    addOthers(lines, digest, locale);
    // "-- " on its own line is the usual signature separator, so mail programs can set the footer
    // apart.
    lines << QString() << QStringLiteral("-- ") << digesttext::footer(made);
    // A line break in a machine's name would start a line of its own.
    QStringList out;
    for (const QString &line : std::as_const(lines))
        out << wrapped(printabletext::of(line));
    // The joined lines end with a final newline.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace morningtext
