#pragma once

#include "filecounts.h"
#include "forecast.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QString>
#include <optional>

class IniFile;
struct DayRow;

// The limits that judge a drive, from the sections of "plattwart.ini": [Schwellen] for every drive,
// [Schwellen NAME] for one machine, [Schwellen NAME:X] for one of its drives. Every key is optional; key by
// key, the drive's section beats the machine's, which beats [Schwellen], which beats the defaults.
//
//   [Schwellen]
//   Warnung=20 %            free share below which a drive is at "Warnung"; "20 %; 50000 MB" needs both
//   Kritisch=10 %           the same for "kritisch"
//   Tage=14                 forecast full within that many days: "Warnung"
//   TageKritisch=3          forecast full within that many days: "kritisch"
//   Alter=2                 latest recording more than that many days before the reference day: "veraltet"
//   Dateien=10 %            free share of the file count below which a drive is at "Warnung"; "10 %; 5000
//                           Dateien" needs both; judged only where the file system limits the count
//   DateienKritisch=5 %     the same for "kritisch"
//
// Usage:  const Thresholds thresholds = Thresholds::read(iniPath);
//         const Thresholds::Limits limits = thresholds.limits(machine, letter);
//         limits.status(latestRow, forecast, referenceDay);
class Thresholds
{
public:
    // The judgement of a drive, most urgent first.
    enum class Status { Critical, Warning, Stale, Ok };
    // How low a drive's free space is, by the share limits alone.
    enum class SpaceLevel { Normal, Warning, Critical };

    // A free-space limit: reached when the free share is below percent and, where an amount is given,
    // the free space is below megabytes as well.
    struct SpaceLimit
    {
        double percent = 0.0;
        std::optional<qint64> megabytes;

        bool isReachedBy(qint64 freeMb, double sharePercent) const;
        // "20 %", "12,5 %" or "12.5%", optionally followed by "; 50000 MB"; nothing for any other text.
        static std::optional<SpaceLimit> parse(const QString &text);
    };

    // A file-count limit: reached when the free share of the files is below percent and, where a count is
    // given, the free files are fewer as well.
    struct FileLimit
    {
        double percent = 0.0;
        std::optional<qint64> files;

        bool isReachedBy(const FileCounts &counts) const;
        // "10 %", "12,5 %" or "12.5%", optionally followed by "; 5000 Dateien"; nothing for any other text.
        static std::optional<FileLimit> parse(const QString &text);
    };

    // The limits that hold for one drive.
    struct Limits
    {
        SpaceLimit warning{20.0, std::nullopt};
        SpaceLimit critical{10.0, std::nullopt};
        FileLimit filesWarning{10.0, std::nullopt};
        FileLimit filesCritical{5.0, std::nullopt};
        int forecastDays = 14;
        int forecastCriticalDays = 3;
        int staleDays = 2;
        // The forecast's day that forecastDays and forecastCriticalDays judge: the likely one, or the range's
        // early one.
        bool byEarlyDay = false;

        // The level of a recording's free space; Normal without a share (no capacity). A missing free
        // space counts as 0, as the day grid's share does.
        SpaceLevel spaceLevel(const DayRow &recording) const;
        // The level of a recording's free files; Normal where none are recorded.
        SpaceLevel fileLevel(const DayRow &recording) const;
        // The drive's status on referenceDay from its latest recording (its share already calculated)
        // and its forecast as of that day.
        Status status(const DayRow &latest, const Forecast &forecast, const QDate &referenceDay) const;
    };

    // The keys one section sets, or the command line's overrides; each set key beats the limit it names.
    struct Settings
    {
        std::optional<SpaceLimit> warning;
        std::optional<SpaceLimit> critical;
        std::optional<FileLimit> filesWarning;
        std::optional<FileLimit> filesCritical;
        std::optional<int> forecastDays;
        std::optional<int> forecastCriticalDays;
        std::optional<int> staleDays;
        std::optional<bool> byEarlyDay;

        void applyTo(Limits &limits) const;
    };

    // A whole count of days as a key or option gives it, 0 to a hundred years ("14"); nothing for any
    // other text.
    static std::optional<int> parseDays(const QString &text);

    // The defaults for every drive.
    Thresholds() = default;
    // The thresholds of the INI file; a missing file or section gives the defaults. Throws PlattwartError
    // naming section, key and value for a value that is malformed and for a key that is unknown.
    static Thresholds read(const QString &iniPath);
    static Thresholds fromIni(const IniFile &ini);

    // The limits of drive letter of machine (names match without regard to case).
    Limits limits(const QString &machine, const QString &letter) const;

    // "kritisch", "Warnung", "veraltet", "OK".
    static QString statusText(Status status);

private:
    // The section's settings; each mistake is added to problems.
    static Settings readSection(const IniFile &ini, const QString &section, QStringList &problems);

    std::optional<Settings> m_general;
    QHash<QString, Settings> m_overrides;   // by "machine" or "machine:letter", lower case
};
