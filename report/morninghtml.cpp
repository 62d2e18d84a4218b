/*
 * Builds the morning report's HTML by string concatenation. write() lays out the document shell
 * and then the sections in a fixed order: problem drives grouped by status, stopped machines,
 * falls, totals, the other drives and the footer. Every section is made of single-cell table rows
 * from row(), and every recorded text goes through escaped(). lineRows drops a section when it has
 * no lines. Charts are matched to problem drives by index.
 */
#include "morninghtml.h"

#include "digesttext.h"
#include "drivechart.h"

#include <QStringBuilder>

namespace morninghtml {

namespace {

// Inline styles only: these snippets are spliced into style attributes.
const QString font = QStringLiteral("font-family:Arial,Helvetica,sans-serif;");
const QString cellPadding = QStringLiteral("padding:8px 20px;");

// Escaped, and each number held to its unit by a no-break space, so that no line breaks between them.
QString escaped(const QString &text)
{
    // Order matters: no-break spaces are inserted first, then the text is HTML-escaped, and only
    // then are the no-break spaces turned into &nbsp;, so the entity's '&' is not escaped a second
    // time.
    return digesttext::withUnitsKept(text).toHtmlEscaped().replace(digesttext::noBreakSpace, QStringLiteral("&nbsp;"));
}

QString statusColour(Thresholds::Status status)
{
    // Critical, Warning and Stale get their own colours; Ok breaks out of the switch and gets the
    // green returned after it.
    switch (status) {
    case Thresholds::Status::Critical:
        return QStringLiteral("#b00020");
    case Thresholds::Status::Warning:
        return QStringLiteral("#a85d00");
    case Thresholds::Status::Stale:
        return QStringLiteral("#5f6368");
    case Thresholds::Status::Ok:
        break;
    }
    return QStringLiteral("#2e7d32");
}

QString badge(Thresholds::Status status)
{
    // White text on the status colour, with the status text from Thresholds::statusText.
    return QStringLiteral("<span style=\"display:inline-block;padding:1px 6px;border-radius:3px;font-size:12px;"
                          "line-height:16px;color:#ffffff;background-color:")
           % statusColour(status) % QStringLiteral(";\">") % Thresholds::statusText(status) % QStringLiteral("</span>");
}

// Every row holds exactly one cell; style is appended after the common padding, so later
// declarations such as padding-top override it.
QString row(const QString &content, const QString &style = QString())
{
    return QStringLiteral("<tr><td style=\"") % cellPadding % style % QStringLiteral("\">") % content
           % QStringLiteral("</td></tr>\n");
}

QString heading(const QString &title, const QString &colour = QStringLiteral("#222222"))
{
    // Section headings default to dark grey; problemRows passes the status colour instead.
    return row(QStringLiteral("<h2 style=\"margin:0;font-size:16px;line-height:22px;color:") % colour
                   % QStringLiteral(";\">") % escaped(title) % QStringLiteral("</h2>"),
               QStringLiteral("padding-top:18px;border-bottom:1px solid #dddddd;"));
}

QString small(const QString &text)
{
    // Grey 12 px text, used for captions, counts of drives left out and the footer.
    return QStringLiteral("<span style=\"font-size:12px;line-height:16px;color:#5f6368;\">") % escaped(text)
           % QStringLiteral("</span>");
}

// The chart below the drive's lines, not beside them, so that a phone's narrow screen (420 pixels) shows
// both without scrolling sideways; it shrinks where the screen is narrower than the chart.
QString chartBlock(const OverviewRow &drive, const Chart &chart, const FleetDigest &digest, const QLocale &locale)
{
    // An empty source means the drive has no chart, so neither the image nor its caption is
    // written.
    if (chart.source.isEmpty())
        return {};
    // The width and height attributes carry the chart's real size, while max-width:100% with
    // height:auto lets it shrink proportionally on narrow screens.
    return QStringLiteral("<div style=\"padding-top:6px;\"><img src=\"") % escaped(chart.source)
           % QStringLiteral("\" width=\"%1\" height=\"%2\" alt=\"").arg(DriveChart::width).arg(DriveChart::height)
           % escaped(digesttext::chartAlt(drive.latest))
           % QStringLiteral("\" style=\"display:block;border:0;width:%1px;max-width:100%;height:auto;\">")
                 .arg(DriveChart::width)
           % small(digesttext::chartCaption(chart.topMb, chart.firstDay, digest.referenceDay(), locale))
           % QStringLiteral("</div>");
}

QString driveRow(const OverviewRow &drive, const Chart &chart, const FleetDigest &digest, const QLocale &locale)
{
    // The lines of a drive: badge and name, free space, then file counts and trend only where
    // their texts are not empty, then the forecast.
    QString details = badge(drive.status) % QStringLiteral(" <b>") % escaped(digesttext::driveName(drive.latest))
                      % QStringLiteral("</b><br>") % escaped(digesttext::freeText(drive.latest, locale));
    if (const QString files = digesttext::filesText(drive, locale); !files.isEmpty())
        details += QStringLiteral("<br>") % escaped(files);
    if (const QString trend = digesttext::trendText(drive, locale); !trend.isEmpty())
        details += QStringLiteral("<br>") % escaped(trend);
    details += QStringLiteral("<br>") % escaped(digesttext::forecastText(drive, locale));
    // The last-recording line appears only when the drive's latest day differs from the digest's
    // reference day.
    if (drive.latest.day != digest.referenceDay())
        details += QStringLiteral("<br>")
                   % escaped(digesttext::lastRecordingText(drive.latest.day, digest.referenceDay(), locale));
    return row(details % chartBlock(drive, chart, digest, locale), QStringLiteral("border-bottom:1px solid #eeeeee;"));
}

// The end of a list that leaves entries out: "… und 49.800 weitere"; nothing where it leaves none out.
QString moreRow(int count, const QLocale &locale)
{
    // digesttext::moreText gives an empty string when nothing was left out, and then no row is
    // written.
    const QString more = digesttext::moreText(count, locale);
    return more.isEmpty() ? QString() : row(small(more), QStringLiteral("padding-top:4px;padding-bottom:4px;"));
}

QString problemRows(const FleetDigest &digest, const std::vector<Chart> &charts, const QLocale &locale)
{
    QString html;
    // The status of the current run of drives; it is empty until the first problem drive.
    std::optional<Thresholds::Status> section;
    for (size_t i = 0; i < digest.problems().size(); ++i) {
        const OverviewRow &drive = digest.problems()[i];
        // A new heading starts whenever the status differs from the previous drive's, and the run
        // that ends gets its count of unlisted drives first.
        if (section != drive.status) {
            if (section)
                html += moreRow(digest.unlisted(*section), locale);
            section = drive.status;
            html += heading(digesttext::sectionTitle(drive.status), statusColour(drive.status));
        }
        // There may be fewer charts than problem drives; drives past the end get a default Chart
        // with an empty source and so no image.
        html += driveRow(drive, i < charts.size() ? charts[i] : Chart(), digest, locale);
    }
    // Closes the last run with its count of unlisted drives; nothing is written when there were no
    // problems.
    if (section)
        html += moreRow(digest.unlisted(*section), locale);
    // Given the number of charts and the number of problems; when the text is not empty it is
    // shown as a small row after the problem sections.
    if (const QString limit = digesttext::chartLimitText(qsizetype(charts.size()), qsizetype(digest.problemCount()), locale);
        !limit.isEmpty())
        html += row(small(limit));
    return html;
}

QString lineRows(const QString &title, const QStringList &lines)
{
    // No lines means no heading either, so empty sections vanish.
    if (lines.isEmpty())
        return {};
    QString html = heading(title);
    for (const QString &line : lines)
        html += row(line, QStringLiteral("padding-top:4px;padding-bottom:4px;"));
    return html;
}

QString stoppedRows(const FleetDigest &digest, const QLocale &locale)
{
    QStringList lines;
    for (const FleetDigest::StoppedMachine &machine : digest.stoppedMachines())
        lines << QStringLiteral("<b>") % escaped(machine.server) % QStringLiteral("</b>: ")
                     % escaped(digesttext::lastRecordingText(machine.lastDay, digest.referenceDay(), locale));
    // The count of unlisted stopped machines is appended after the list, and is computed even when
    // the list itself is empty.
    return lineRows(digesttext::stoppedTitle(), lines) % moreRow(digest.unlistedStoppedMachines(), locale);
}

QString fallRows(const FleetDigest &digest, const QLocale &locale)
{
    QStringList lines;
    for (const FleetDigest::Fall &fall : digest.falls())
        lines << QStringLiteral("<b>") % escaped(digesttext::driveName(fall.row.latest)) % QStringLiteral("</b>: ")
                     % escaped(digesttext::fallText(fall, locale));
    return lineRows(digesttext::fallsTitle(), lines);
}

QString totalRows(const FleetDigest &digest, const QLocale &locale)
{
    // Always holds the totals line, so the totals section always appears; the weekly change is
    // added only when it has text.
    QStringList lines{escaped(digesttext::totalsText(digest.totals(), locale))};
    if (const QString change = digesttext::weekChangeText(digest, locale); !change.isEmpty())
        lines << escaped(change);
    return lineRows(digesttext::totalsTitle(), lines);
}

QString otherRows(const FleetDigest &digest, const QLocale &locale)
{
    QStringList lines;
    // Drives with no problem, in one line each: badge, name and free space, with no chart or
    // forecast.
    for (const OverviewRow &drive : digest.okRows())
        lines << badge(drive.status) % QStringLiteral(" <b>") % escaped(digesttext::driveName(drive.latest))
                     % QStringLiteral("</b>: ") % escaped(digesttext::freeText(drive.latest, locale));
    return lineRows(digesttext::othersTitle(), lines) % moreRow(digest.unlisted(Thresholds::Status::Ok), locale);
}

} // namespace

// A full-width grey outer table centres an inner table 600 px wide that shrinks to the screen; the
// title row comes first, then the sections in the order of the overview, then the footer.
QString write(const FleetDigest &digest, const std::vector<Chart> &charts, const QLocale &locale, const QDateTime &made)
{
    const QString title = escaped(digest.subject(locale));
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
           % title
           % QStringLiteral("</title>\n</head>\n<body style=\"margin:0;padding:0;background-color:#f4f4f4;\">\n"
                            "<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
                            "style=\"background-color:#f4f4f4;\"><tr><td align=\"center\" style=\"padding:12px 0;\">\n"
                            "<table role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" "
                            "style=\"width:100%;max-width:600px;background-color:#ffffff;")
           % font % QStringLiteral("font-size:14px;line-height:20px;color:#222222;text-align:left;\">\n")
           % row(QStringLiteral("<h1 style=\"margin:0;font-size:20px;line-height:26px;\">")
                     % escaped(digesttext::title(digest.referenceDay())) % QStringLiteral("</h1>")
                     % escaped(digest.summary(locale)),
                 QStringLiteral("padding-top:16px;border-bottom:3px solid #1f6fb5;"))
           % problemRows(digest, charts, locale) % stoppedRows(digest, locale) % fallRows(digest, locale)
           % totalRows(digest, locale) % otherRows(digest, locale)
           % row(small(digesttext::footer(made)), QStringLiteral("padding-top:18px;padding-bottom:16px;"))
           % QStringLiteral("</table>\n</td></tr></table>\n</body>\n</html>\n");
}

} // namespace morninghtml
