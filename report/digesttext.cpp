/*
 * Gives the German phrases of the morning report, one function per piece of text, built from rows,
 * falls, totals and the week change in the given locale. Sizes, percentages, dates and times go
 * through daytext, so the report reads like the day grid. Values that are not recorded are left
 * out of the phrase or replaced by fixed words, and counts pick singular or plural wording.
 * withUnitsKept and holdsUnit share one pattern that finds the blank between a number and its
 * unit.
 */
#include "digesttext.h"

#include "daytext.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QStringList>

namespace digesttext {

namespace {

QString size(qint64 megabytes, const QLocale &locale)
{
    return daytext::size(megabytes, locale);
}

QString signedSize(qint64 megabytes, const QLocale &locale)
{
    // The sign is put in front of the size of the absolute value, so a rise shows the locale's
    // plus sign just as a fall shows its minus sign. Zero takes the plus sign, as in "+0 Bytes".
    const QString magnitude = size(std::abs(megabytes), locale);
    return (megabytes < 0 ? locale.negativeSign() : locale.positiveSign()) % magnitude;
}

QString daysAgo(qint64 days, const QLocale &locale)
{
    // Only 0 and 1 get words of their own; every other count uses the numeric form.
    if (days == 0)
        return QStringLiteral("heute");
    return days == 1 ? QStringLiteral("gestern") : QStringLiteral("vor %1 Tagen").arg(locale.toString(days));
}

} // namespace

namespace {

const QRegularExpression &unitBlank()
{
    // Only the blank itself is matched: the lookbehind needs a digit before it, and the lookahead
    // needs a unit word ending at a word boundary, or a percent sign. A replacement therefore
    // leaves the number and the unit in place. The pattern is compiled once and then shared.
    static const QRegularExpression blank(QStringLiteral("(?<=\\d) (?=(?:MB|GB|TB|PB|Bytes|Tagen|Tage|Tag)\\b|%)"));
    return blank;
}

} // namespace

QString withUnitsKept(const QString &text)
{
    // The text is copied first because replace works in place. "in 11 Tagen" gets a no-break
    // space, but a blank before a unit that follows no digit is left as it is.
    return QString(text).replace(unitBlank(), QString(noBreakSpace));
}

bool holdsUnit(const QString &text, qsizetype blank)
{
    // AnchorAtOffsetMatchOption makes the match start exactly at blank, so a unit blank further
    // along does not count. The lookbehind can still see the digit before that position.
    return unitBlank().match(text, blank, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

QString title(const QDate &referenceDay)
{
    return QStringLiteral("Plattwart-Bericht vom ") % daytext::date(referenceDay);
}

QString sectionTitle(Thresholds::Status status)
{
    // Ok breaks out of the switch to the shared return, so a value outside the listed cases also
    // reads "OK".
    switch (status) {
    case Thresholds::Status::Critical:
        return QStringLiteral("Kritisch");
    case Thresholds::Status::Warning:
        return QStringLiteral("Warnung");
    case Thresholds::Status::Stale:
        return QStringLiteral("Veraltet");
    case Thresholds::Status::Ok:
        break;
    }
    return QStringLiteral("OK");
}

QString stoppedTitle()
{
    return QStringLiteral("Rechner ohne Aufzeichnung");
}

QString fallsTitle()
{
    return QStringLiteral("Stärkster Rückgang seit gestern");
}

QString totalsTitle()
{
    return QStringLiteral("Alle Laufwerke zusammen");
}

QString othersTitle()
{
    return QStringLiteral("Laufwerke in Ordnung");
}

QString driveName(const DayRow &row)
{
    return row.server % QStringLiteral(", Laufwerk ") % row.letter;
}

QString filesText(const OverviewRow &row, const QLocale &locale)
{
    // The dereference below depends on filesDecide being true only for a row with file counts
    // recorded.
    if (!row.filesDecide())
        return {};
    const FileCounts &files = *row.latest.files;
    return QStringLiteral("nur noch %1 von %2 Dateien frei (%3)")
        .arg(locale.toString(files.free), locale.toString(files.total), daytext::percent(files.freePercent(), locale));
}

QString freeText(const DayRow &row, const QLocale &locale)
{
    // A row without free space gets fixed words, and its capacity and percentage are then not
    // shown even if recorded. Otherwise each part is added only when recorded: a free size with no
    // capacity and no percentage gives just that size and " frei".
    if (!row.freeMb)
        return QStringLiteral("freier Platz nicht aufgezeichnet");
    QString text = daytext::size(row.freeMb, locale);
    if (row.capacityMb)
        text += QStringLiteral(" von ") % daytext::size(row.capacityMb, locale);
    text += QStringLiteral(" frei");
    if (row.freePercent)
        text += QStringLiteral(" (") % daytext::percent(row.freePercent, locale) % QLatin1Char(')');
    return text;
}

QString trendText(const OverviewRow &row, const QLocale &locale)
{
    const QString trend = row.trendText(locale);
    // An empty trend gives empty text, so the caller can leave the whole part out.
    return trend.isEmpty() ? QString() : QStringLiteral("Trend ") % trend;
}

QString forecastText(const OverviewRow &row, const QLocale &locale)
{
    return row.forecast.text(locale);
}

QString lastRecordingText(const QDate &day, const QDate &referenceDay, const QLocale &locale)
{
    // daysTo counts from the recording to the reference day, so a recording on the reference day
    // reads "heute" and one the day before reads "gestern".
    return QStringLiteral("letzte Aufzeichnung am ") % daytext::date(day) % QStringLiteral(" (")
           % daysAgo(day.daysTo(referenceDay), locale) % QLatin1Char(')');
}

QString fallText(const FleetDigest::Fall &fall, const QLocale &locale)
{
    // The minus sign is written before the fall's size whatever its value. The percentage is the
    // share of free space lost, taken from lostPercent.
    return locale.negativeSign() % daytext::size(fall.fallMb, locale) % QStringLiteral(" seit gestern (")
           % daytext::percent(fall.lostPercent(), locale) % QStringLiteral(" des freien Platzes), jetzt ")
           % daytext::size(fall.row.latest.freeMb, locale) % QStringLiteral(" frei");
}

QString totalsText(const FleetDigest::Totals &totals, const QLocale &locale)
{
    QString text = size(totals.capacityMb, locale) % QStringLiteral(" Kapazität, ") % size(totals.freeMb, locale)
                   % QStringLiteral(" frei");
    // The share is left out when sharePercent gives none. Drive and machine counts take the
    // singular only for exactly one.
    if (const std::optional<double> share = totals.sharePercent())
        text += QStringLiteral(" (") % daytext::percent(share, locale) % QLatin1Char(')');
    return text % QStringLiteral(", ") % locale.toString(totals.drives)
           % (totals.drives == 1 ? QStringLiteral(" Laufwerk auf ") : QStringLiteral(" Laufwerke auf "))
           % locale.toString(totals.machines) % (totals.machines == 1 ? QStringLiteral(" Rechner") : QStringLiteral(" Rechnern"));
}

QString weekChangeText(const FleetDigest &digest, const QLocale &locale)
{
    const FleetDigest::WeekChange &change = digest.weekChange();
    // When no drive was recorded on both days there is nothing to compare, so the whole sentence
    // is left out. The date named is weekDays before the reference day.
    if (change.drives == 0)
        return {};
    return QStringLiteral("seit dem ") % daytext::date(digest.referenceDay().addDays(-FleetDigest::weekDays))
           % QStringLiteral(" (") % locale.toString(change.drives)
           % (change.drives == 1 ? QStringLiteral(" Laufwerk") : QStringLiteral(" Laufwerke"))
           % QStringLiteral(" an beiden Tagen): Kapazität ") % signedSize(change.capacityMb, locale)
           % QStringLiteral(", frei ") % signedSize(change.freeMb, locale);
}

QString moreText(int count, const QLocale &locale)
{
    // A count of zero or less gives no text.
    return count > 0 ? QStringLiteral("… und %1 weitere").arg(locale.toString(count)) : QString();
}

QString chartLimitText(qsizetype charts, qsizetype problems, const QLocale &locale)
{
    // No text when every problem drive has a chart. For example, 50 charts for 70 problems gives
    // the "dringendsten" sentence, and 70 for 70 gives nothing.
    if (charts >= problems)
        return {};
    // Every problem drive gets a picture slot up to the limit: none at all means that the module is missing.
    if (charts == 0)
        return QStringLiteral("Ohne Diagramme: auf dem Rechner des Berichts fehlt das Paket plattwart-viewer.");
    return QStringLiteral("Diagramme der %1 dringendsten von %2 Laufwerken.")
        .arg(locale.toString(charts), locale.toString(problems));
}

QString chartCaption(qint64 topMb, const QDate &firstDay, const QDate &referenceDay, const QLocale &locale)
{
    // The first day shows only day and month, while the reference day carries the year, so the
    // range reads "18.09. bis 17.12.2026".
    return QStringLiteral("frei 0 bis ") % daytext::megabytes(topMb, locale) % QStringLiteral(", ")
           % firstDay.toString(QStringLiteral("dd.MM.")) % QStringLiteral(" bis ") % daytext::date(referenceDay)
           % QStringLiteral(", gestrichelt die Vorhersage");
}

QString chartAlt(const DayRow &row)
{
    // The span of 90 days is fixed wording and is not worked out from the rows.
    return QStringLiteral("Freier Platz von ") % driveName(row) % QStringLiteral(" in den letzten 90 Tagen mit Vorhersage");
}

QString footer(const QDateTime &made)
{
    return QStringLiteral("Erstellt von plattwart-report am ") % daytext::date(made.date()) % QStringLiteral(" um ")
           % daytext::time(made.time());
}

} // namespace digesttext
