/*
 * Turns the latest recorded state of each drive into Prometheus gauge samples. A static table
 * pairs each metric's name and help text with a function that reads an optional value from a
 * DriveFacts. text() loops over the metrics on the outside and the drives on the inside, so each
 * metric's header call is followed by all of its samples. The server marks are computed once
 * beforehand in the order of m_drives, so one index picks both a drive and its mark. Megabyte
 * counts become bytes and percentages become ratios on the way out.
 */
#include "metricsreport.h"

#include "prometheustext.h"
#include "servermarks.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace {

// The recorder stores mebibytes, as the survey divides the bytes by 1024 twice.
constexpr double bytesPerMegabyte = 1024.0 * 1024.0;

// One row of the metrics table; value gives nullopt where the drive yields no sample, and text()
// then writes nothing for that drive.
struct Metric
{
    const char *name;
    const char *help;
    std::function<std::optional<double>(const DriveFacts &)> value;
};

// An optional count of MB or a Megabytes.
template<typename Optional>
std::optional<double> inBytes(const Optional &megabytes)
{
    // Works for any type that tests as a boolean and dereferences to a number; for example, 3 MB
    // gives 3 × 1048576 = 3145728 bytes.
    return megabytes ? std::optional<double>(double(*megabytes) * bytesPerMegabyte) : std::nullopt;
}

std::optional<double> asDouble(const std::optional<int> &days)
{
    // Passes a missing day count on as missing, so it never becomes 0.
    return days ? std::optional<double>(*days) : std::nullopt;
}

// A figure of the file counts, where the file system limits them.
std::optional<double> fileFigure(const DriveFacts &row, double (*figure)(const FileCounts &))
{
    // The figure callback runs only when latest.files is present, so drives without file counts
    // get no inode samples.
    return row.latest.files ? std::optional<double>(figure(*row.latest.files)) : std::nullopt;
}

// An invalid time is taken as midnight, so a recorded day alone still yields a timestamp; an
// invalid day gives nullopt.
std::optional<double> latestRecording(const DriveFacts &row)
{
    // Datum and Zeit are the recording machine's local time; this machine's time zone stands in for it.
    const QDateTime recorded(row.latest.day, row.latest.time.isValid() ? row.latest.time : QTime(0, 0));
    // Seconds since the Unix epoch, taken from the local date and time built above.
    return recorded.isValid() ? std::optional<double>(double(recorded.toSecsSinceEpoch())) : std::nullopt;
}

// Built once, on the first call (function-local static); its order is the order of the metric
// blocks in the output.
const std::vector<Metric> &metrics()
{
    static const std::vector<Metric> list = {
        {"plattwart_kapazitaet_bytes", "Kapazität des Laufwerks bei der letzten Aufzeichnung",
         [](const DriveFacts &row) { return inBytes(row.latest.capacityMb); }},
        {"plattwart_frei_bytes", "Freier Platz des Laufwerks bei der letzten Aufzeichnung",
         [](const DriveFacts &row) { return inBytes(row.latest.freeMb); }},
        {"plattwart_frei_ratio", "Freier Anteil des Laufwerks (0 bis 1) bei der letzten Aufzeichnung",
         [](const DriveFacts &row) {
             // Stored percentages become Prometheus ratios, for example 25 % gives 0.25.
             return row.latest.freePercent ? std::optional<double>(*row.latest.freePercent / 100.0) : std::nullopt;
         }},
        {"plattwart_dateien", "Dateien, die das Dateisystem des Laufwerks höchstens hält (Inodes), bei der letzten "
         "Aufzeichnung; nur wo es sie begrenzt",
         [](const DriveFacts &row) { return fileFigure(row, [](const FileCounts &files) { return double(files.total); }); }},
        {"plattwart_dateien_frei", "Dateien, die auf dem Laufwerk noch angelegt werden können (freie Inodes), bei der "
         "letzten Aufzeichnung",
         [](const DriveFacts &row) { return fileFigure(row, [](const FileCounts &files) { return double(files.free); }); }},
        {"plattwart_dateien_frei_ratio", "Freier Anteil der Dateien des Laufwerks (0 bis 1) bei der letzten Aufzeichnung",
         [](const DriveFacts &row) {
             // The percentage from FileCounts::freePercent() is scaled to 0–1 in the same way as
             // the free space ratio.
             return fileFigure(row, [](const FileCounts &files) { return files.freePercent() / 100.0; });
         }},
        {"plattwart_trend_bytes_pro_tag", "Änderung des freien Platzes je Tag nach der Vorhersage (negativ: er nimmt ab)",
         [](const DriveFacts &row) { return inBytes(row.trendMbPerDay()); }},
        {"plattwart_tage_bis_voll", "Tage, bis das Laufwerk nach der Vorhersage voraussichtlich voll ist",
         [](const DriveFacts &row) { return asDouble(row.daysLeft()); }},
        {"plattwart_tage_bis_voll_fruehestens",
         "Tage, bis das Laufwerk frühestens voll ist: der frühe Rand des 90-%-Bereichs der Vorhersage",
         [](const DriveFacts &row) { return asDouble(row.earlyDaysLeft()); }},
        {"plattwart_letzte_aufzeichnung_timestamp_seconds", "Zeitpunkt der letzten Aufzeichnung des Laufwerks (Unix-Zeit)",
         latestRecording},
    };
    // A reference to the static, so repeated calls do not copy the table.
    return list;
}

} // namespace

// Takes the drives by value and moves them into m_drives; serverMarks() and text() both index this
// same vector.
MetricsReport::MetricsReport(std::vector<DriveFacts> drives)
    : m_drives(std::move(drives))
{
}

QByteArray MetricsReport::text() const
{
    // One mark for each drive, in m_drives order, so marks[item] below belongs to m_drives[item].
    const QStringList marks = serverMarks();
    PrometheusText text;
    for (const Metric &metric : metrics()) {
        // Called for every metric, even when no drive gives it a value.
        text.metric(QLatin1String(metric.name), QString::fromUtf8(metric.help), QStringLiteral("gauge"));
        for (size_t item = 0; item < m_drives.size(); ++item) {
            const DriveFacts &row = m_drives[item];
            // Drives whose value function gives nullopt are skipped, so a missing figure is left
            // out rather than written as 0.
            if (const std::optional<double> value = metric.value(row))
                text.sample({{QStringLiteral("server"), row.latest.server + marks[qsizetype(item)]},
                             {QStringLiteral("laufwerk"), row.latest.letter}},
                            *value);
        }
    }
    // Returns the accumulated exposition text as bytes.
    return text.bytes();
}

QStringList MetricsReport::serverMarks() const
{
    // Server IDs in drive order, for servermarks::marks to compare drives by.
    std::vector<qint64> serverIds;
    for (const DriveFacts &drive : m_drives)
        serverIds.push_back(drive.serverId);
    // The callback gets a drive's index and a candidate mark and returns the escaped
    // server-plus-mark and drive letter joined by a quote, the key under which label sets are
    // compared.
    return servermarks::marks(serverIds, [this](size_t item, const QString &mark) -> QString {
        const DayRow &latest = m_drives[item].latest;
        // An escaped label value holds no bare double quote, so one between the two keeps the pair apart.
        return PrometheusText::labelValue(latest.server + mark) + QLatin1Char('"')
               + PrometheusText::labelValue(latest.letter);
    });
}
