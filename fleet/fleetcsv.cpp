/*
 * Turns day rows and overview rows into CSV bytes through CsvWriter, each function writing a fixed
 * header and then one line per row with cells in the header's order. The helpers make an absent
 * value an empty cell, print integers plainly and dates in ISO form, and pass fixed-decimal text
 * to CsvWriter::decimal with the chosen form.
 */
#include "fleetcsv.h"

namespace {

// An optional value or a Megabytes.
template<typename Optional>
QString plainNumber(const Optional &value)
{
    return value ? QString::number(*value) : QString();
}

QString decimal(const std::optional<double> &value, int decimals, CsvWriter::Form form)
{
    // Fixed decimals with a '.' point, e.g. 3.14159 with 2 gives "3.14", before CsvWriter::decimal
    // takes it with form.
    return value ? CsvWriter::decimal(QString::number(*value, 'f', decimals), form) : QString();
}

QString isoDate(const std::optional<QDate> &day)
{
    return day ? day->toString(Qt::ISODate) : QString();
}

// The forecast's outcome in one word a script can tell apart.
QString outcomeWord(const Forecast &forecast)
{
    // Only FullOn gets the fixed word; the other outcomes fall through to Forecast::text, which
    // for them returns fixed German phrases, in the C locale.
    switch (forecast.outcome()) {
    case Forecast::Outcome::FullOn:
        return QStringLiteral("voll");
    case Forecast::Outcome::AlreadyFull:
    case Forecast::Outcome::NoDecline:
    case Forecast::Outcome::TooFewRecordings:
        break;
    }
    return forecast.text(QLocale::c());
}

QString filesTotal(const DayRow &row)
{
    return row.files ? QString::number(row.files->total) : QString();
}

QString filesFree(const DayRow &row)
{
    return row.files ? QString::number(row.files->free) : QString();
}

QString filesPercent(const DayRow &row, CsvWriter::Form form)
{
    // Empty where the row has no file counts, else the free-file percentage with two decimals.
    return decimal(row.files ? std::optional<double>(row.files->freePercent()) : std::nullopt, 2, form);
}

} // namespace

namespace fleetcsv {

QByteArray day(const std::vector<DayRow> &rows, CsvWriter::Form form)
{
    CsvWriter csv({QStringLiteral("Server"), QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Laufwerk"),
                   QStringLiteral("Kapazitaet"), QStringLiteral("Frei"), QStringLiteral("Prozent"),
                   QStringLiteral("Dateien"), QStringLiteral("DateienFrei"), QStringLiteral("ProzentDateien")},
                  form);
    for (const DayRow &row : rows) {
        // Ten cells, one for each header column in the same order.
        csv.addRow({row.server, row.day.toString(Qt::ISODate), row.time.toString(Qt::ISODate), row.letter,
                    plainNumber(row.capacityMb), plainNumber(row.freeMb), decimal(row.freePercent, 2, form),
                    filesTotal(row), filesFree(row), filesPercent(row, form)});
    }
    return csv.bytes();
}

QByteArray overview(const std::vector<OverviewRow> &rows, CsvWriter::Form form)
{
    CsvWriter csv({QStringLiteral("Server"), QStringLiteral("Laufwerk"), QStringLiteral("Datum"),
                   QStringLiteral("Kapazitaet"), QStringLiteral("Frei"), QStringLiteral("Prozent"),
                   QStringLiteral("TrendMBProTag"), QStringLiteral("VollAm"), QStringLiteral("Tage"),
                   QStringLiteral("Status"), QStringLiteral("VollFruehestens"), QStringLiteral("VollSpaetestens"),
                   QStringLiteral("Prognose"), QStringLiteral("Dateien"), QStringLiteral("DateienFrei"),
                   QStringLiteral("ProzentDateien"), QStringLiteral("Grund")},
                  form);
    for (const OverviewRow &row : rows) {
        const DayRow &latest = row.latest;
        // VollAm gets a date only for FullOn; other outcomes leave the cell empty.
        const bool fullOn = row.forecast.outcome() == Forecast::Outcome::FullOn;
        // Seventeen cells matching the header; the trend has one decimal, and Grund holds
        // "Dateien" only where row.filesDecide() is true.
        csv.addRow({latest.server, latest.letter, latest.day.toString(Qt::ISODate), plainNumber(latest.capacityMb),
                    plainNumber(latest.freeMb), decimal(latest.freePercent, 2, form), decimal(row.trendMbPerDay(), 1, form),
                    fullOn ? row.forecast.fullDay().toString(Qt::ISODate) : QString(), plainNumber(row.daysLeft()),
                    Thresholds::statusText(row.status), isoDate(row.earlyDay()),
                    isoDate(row.lateDay()), outcomeWord(row.forecast), filesTotal(latest), filesFree(latest),
                    filesPercent(latest, form), row.filesDecide() ? QStringLiteral("Dateien") : QString()});
    }
    return csv.bytes();
}

} // namespace fleetcsv
