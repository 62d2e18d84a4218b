#pragma once

#include "fleetdigest.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The wording of the morning report, shared by its text part, its HTML part and the page, so that each
// says the same in the viewer's formats.
namespace digesttext {

// The no-break space that holds a number to its unit.
inline constexpr QChar noBreakSpace{0x00A0};
// text with each blank between a number and its unit ("3.300 MB", "3,30 %", "in 11 Tagen") a no-break space.
QString withUnitsKept(const QString &text);
// Whether the blank at position blank of text lies between a number and its unit.
bool holdsUnit(const QString &text, qsizetype blank);

// "Plattwart-Bericht vom 17.12.2026".
QString title(const QDate &referenceDay);
// "kritisch": the section of a status, "Kritisch", "Warnung", "Veraltet".
QString sectionTitle(Thresholds::Status status);
QString stoppedTitle();
QString fallsTitle();
QString totalsTitle();
QString othersTitle();
// "FILESERVER, Laufwerk E".
QString driveName(const DayRow &row);
// "12.345 MB von 976 GB frei (1,23 %)", or what of it is recorded.
QString freeText(const DayRow &row, const QLocale &locale);
// "Trend -1.234,5 MB/Tag"; empty without a trend.
QString trendText(const OverviewRow &row, const QLocale &locale);
// "nur noch 0 von 64 Dateien frei (0,00 %)" where the free files bring the drive's status; else empty.
QString filesText(const OverviewRow &row, const QLocale &locale);
// The forecast's words: "voraussichtlich voll am 20.12.2026 (in 3 Tagen)", "kein Rückgang", ...
QString forecastText(const OverviewRow &row, const QLocale &locale);
// "letzte Aufzeichnung am 20.06.2024 (vor 10 Tagen)".
QString lastRecordingText(const QDate &day, const QDate &referenceDay, const QLocale &locale);
// "-1.000 MB seit gestern (25,00 % des freien Platzes), jetzt 3.000 MB frei".
QString fallText(const FleetDigest::Fall &fall, const QLocale &locale);
// "1,21 TB Kapazität, 311 GB frei (25,00 %), 50 Laufwerke auf 12 Rechnern".
QString totalsText(const FleetDigest::Totals &totals, const QLocale &locale);
// "seit dem 10.12.2026 (48 Laufwerke an beiden Tagen): Kapazität +0 Bytes, frei -12,50 GB"; empty where no
// drive was recorded on both days.
QString weekChangeText(const FleetDigest &digest, const QLocale &locale);
// "… und 49.800 weitere": the end of a list that leaves count entries out; empty where it leaves none out.
QString moreText(int count, const QLocale &locale);
// "Diagramme der 50 dringendsten von 70 Laufwerken." where not every problem drive has one, what is missing
// where none has; else empty.
QString chartLimitText(qsizetype charts, qsizetype problems, const QLocale &locale);
// The caption of a chart: "frei 0 bis 1.234 MB, 18.09. bis 17.12.2026, gestrichelt die Vorhersage".
QString chartCaption(qint64 topMb, const QDate &firstDay, const QDate &referenceDay, const QLocale &locale);
// The alt text of a chart.
QString chartAlt(const DayRow &row);
// "Erstellt von plattwart-report am 17.12.2026 um 07:15".
QString footer(const QDateTime &made);

} // namespace digesttext
