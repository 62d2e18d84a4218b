/*
 * Reads the thresholds of plattwart.ini and judges a drive by them. fromIni walks the sections:
 * [Schwellen] gives the general settings, and [Schwellen NAME] and [Schwellen NAME:X] give
 * overrides keyed by the lowered name. Every malformed line, key, value or section is collected
 * and thrown together as one PlattwartError. limits starts from the defaults of Limits, then
 * applies the general settings, the machine's override and the drive's override, each only for the
 * keys it sets. status merges the space, file and forecast levels into one Status.
 */
#include "thresholds.h"

#include "dayrow.h"
#include "inifile.h"
#include "plattwarterror.h"

#include <QRegularExpression>

namespace {

// Compared case-insensitively; an override's name is this name, one space, then a machine or
// machine:drive.
const QString generalSection = QStringLiteral("Schwellen");

const QString warningKey = QStringLiteral("Warnung");
const QString criticalKey = QStringLiteral("Kritisch");
const QString daysKey = QStringLiteral("Tage");
const QString criticalDaysKey = QStringLiteral("TageKritisch");
const QString ageKey = QStringLiteral("Alter");
const QString filesKey = QStringLiteral("Dateien");
const QString criticalFilesKey = QStringLiteral("DateienKritisch");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool startsWithGeneralSection(const QString &section)
{
    // The size check keeps first() within the string, so a shorter name such as "Schwell" is
    // simply no match.
    return section.size() >= generalSection.size() && sameName(section.first(generalSection.size()), generalSection);
}

// The override key of a section name: "pc1" for "Schwellen PC1", "pc1:c" for "Schwellen PC1:C";
// nothing for [Schwellen] itself, for sections of other names and for names of another form
// ("SchwellenPC1", "Schwellen PC1:", "Schwellen PC1:CD").
std::optional<QString> overrideKey(const QString &section)
{
    const qsizetype length = generalSection.size();
    // Needs a space right after "Schwellen" and at least one more character, so "Schwellen ",
    // "SchwellenPC1" and [Schwellen] itself fail here.
    if (section.size() <= length + 1 || !startsWithGeneralSection(section) || section.at(length) != QLatin1Char(' '))
        return std::nullopt;
    // Trimmed, so "Schwellen  PC1 " gives "PC1"; the key is lowered below, so [Schwellen PC1] and
    // [Schwellen pc1] yield the same key.
    const QString name = section.sliced(length + 1).trimmed();
    const QStringList parts = name.split(QLatin1Char(':'));
    // Without a colon, parts holds one entry and passes; with one, the part after it must be a
    // single letter, so "PC1:" and "PC1:CD" fail, and so does an empty name such as ":C".
    const bool driveForm = parts.size() == 2 && parts[1].size() == 1 && parts[1][0].isLetter();
    if (parts[0].trimmed().isEmpty() || (parts.size() > 1 && !driveForm))
        return std::nullopt;
    return name.toLower();
}

// A section whose name starts with "Schwellen" but that is none of the three forms would be skipped, and
// the administrator would believe in thresholds that do not hold.
QString unknownSection(const QString &section)
{
    return QString(QStringLiteral("Der Abschnitt [%1] von \"plattwart.ini\" ist kein Abschnitt der Schwellen: "
                                        "erlaubt sind [Schwellen], [Schwellen NAME] und [Schwellen NAME:X]"))
        .arg(section);
}

QString malformed(const QString &section, const QString &key, const QString &value, const QString &expected)
{
    return QString(QStringLiteral("Der Wert \"%1\" von %2 im Abschnitt [%3] von \"plattwart.ini\" ist "
                                  "ungültig: erwartet wird %4"))
        .arg(value, key, section, expected);
}

// A value, or nothing with its mistake added to problems.
std::optional<Thresholds::SpaceLimit> spaceLimit(const QString &section, const QString &key, const QString &value,
                                                 QStringList &problems)
{
    const std::optional<Thresholds::SpaceLimit> limit = Thresholds::SpaceLimit::parse(value);
    if (!limit)
        problems << malformed(section, key, value, QStringLiteral("ein Anteil wie \"20 %\" oder \"20 %; 50000 MB\""));
    return limit;
}

std::optional<Thresholds::FileLimit> fileLimit(const QString &section, const QString &key, const QString &value,
                                               QStringList &problems)
{
    const std::optional<Thresholds::FileLimit> limit = Thresholds::FileLimit::parse(value);
    if (!limit)
        problems << malformed(section, key, value,
                              QStringLiteral("ein Anteil wie \"10 %\" oder \"10 %; 5000 Dateien\""));
    return limit;
}

// A share in percent up to 100, optionally followed by "; N unit": the share and N.
std::optional<std::pair<double, std::optional<qint64>>> shareAndAmount(const QString &text, const QString &unit)
{
    // One to three digits with an optional decimal part after a point or comma, a percent sign,
    // then optionally a semicolon, one to fifteen digits and the unit, case-insensitively. \A and
    // \z anchor the whole text, so "20 %" and "20,5 %; 50000 mb" match, while "20" or "20 % mehr"
    // do not.
    const QRegularExpression form(
        QStringLiteral("\\A(\\d{1,3}(?:[.,]\\d+)?)\\s*%(?:\\s*;\\s*(\\d{1,15})\\s*%1)?\\z").arg(unit),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double percent = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    if (percent > 100.0)
        return std::nullopt;
    std::optional<qint64> amount;
    // An amount is present only when the "; N unit" tail was written; without it, only the share
    // is compared.
    if (match.hasCaptured(2))
        amount = match.captured(2).toLongLong();
    return std::make_pair(percent, amount);
}

Thresholds::SpaceLevel worse(Thresholds::SpaceLevel a, Thresholds::SpaceLevel b)
{
    // Takes the level with the larger underlying value, so the enum's declared order ranks the
    // levels.
    return int(a) > int(b) ? a : b;
}

std::optional<int> dayCount(const QString &section, const QString &key, const QString &value, QStringList &problems)
{
    const std::optional<int> days = Thresholds::parseDays(value);
    if (!days)
        problems << malformed(section, key, value, QStringLiteral("eine Zahl von Tagen wie \"14\""));
    return days;
}

} // namespace

std::optional<Thresholds::SpaceLimit> Thresholds::SpaceLimit::parse(const QString &text)
{
    const auto parts = shareAndAmount(text, QStringLiteral("MB"));
    return parts ? std::optional<SpaceLimit>(SpaceLimit{parts->first, parts->second}) : std::nullopt;
}

std::optional<Thresholds::FileLimit> Thresholds::FileLimit::parse(const QString &text)
{
    const auto parts = shareAndAmount(text, QStringLiteral("Dateien"));
    return parts ? std::optional<FileLimit>(FileLimit{parts->first, parts->second}) : std::nullopt;
}

bool Thresholds::FileLimit::isReachedBy(const FileCounts &counts) const
{
    // Both must hold: with "10 %; 5000 Dateien", a drive with 8 % of files free but 6000 free
    // files is not reached.
    return counts.freePercent() < percent && (!files || counts.free < *files);
}

std::optional<int> Thresholds::parseDays(const QString &text)
{
    // Only one to five plain digits, with no sign or spaces; 0 is accepted, and any count above
    // Forecast::horizonDays is refused.
    static const QRegularExpression form(QStringLiteral("\\A[0-9]{1,5}\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const int days = text.toInt();
    return days <= Forecast::horizonDays ? std::optional<int>(days) : std::nullopt;
}

bool Thresholds::SpaceLimit::isReachedBy(qint64 freeMb, double sharePercent) const
{
    // With "20 %; 50000 MB", a share of 15 % and 60000 MB free is not reached, while 15 % and
    // 40000 MB is.
    return sharePercent < percent && (!megabytes || freeMb < *megabytes);
}

Thresholds::SpaceLevel Thresholds::Limits::spaceLevel(const DayRow &recording) const
{
    // Without a share there is no space level; a missing free size counts as 0 MB, so any megabyte
    // limit holds and the share alone decides.
    if (!recording.freePercent)
        return SpaceLevel::Normal;
    const qint64 freeMb = recording.freeMb.value_or(0);
    // Critical is tested first, so a drive below both limits is Critical, not Warning.
    if (critical.isReachedBy(freeMb, *recording.freePercent))
        return SpaceLevel::Critical;
    if (warning.isReachedBy(freeMb, *recording.freePercent))
        return SpaceLevel::Warning;
    return SpaceLevel::Normal;
}

Thresholds::SpaceLevel Thresholds::Limits::fileLevel(const DayRow &recording) const
{
    if (!recording.files)
        return SpaceLevel::Normal;
    if (filesCritical.isReachedBy(*recording.files))
        return SpaceLevel::Critical;
    if (filesWarning.isReachedBy(*recording.files))
        return SpaceLevel::Warning;
    return SpaceLevel::Normal;
}

Thresholds::Status Thresholds::Limits::status(const DayRow &latest, const Forecast &forecast,
                                              const QDate &referenceDay) const
{
    // A drive on which no file can be created is as full as one without space.
    const SpaceLevel level = worse(spaceLevel(latest), fileLevel(latest));
    const bool fullOn = forecast.outcome() == Forecast::Outcome::FullOn;
    // byEarlyDay picks earlyDaysLeft over daysLeft; either count matters only when the outcome is
    // FullOn.
    const int daysLeft = byEarlyDay ? forecast.earlyDaysLeft() : forecast.daysLeft();
    // With forecastDays 14 and forecastCriticalDays 7, a drive forecast full in 5 days is
    // Critical, and in 10 days is Warning.
    if (level == SpaceLevel::Critical || forecast.outcome() == Forecast::Outcome::AlreadyFull
        || (fullOn && daysLeft <= forecastCriticalDays))
        return Status::Critical;
    if (level == SpaceLevel::Warning || (fullOn && daysLeft <= forecastDays))
        return Status::Warning;
    // Stale only when nothing worse applies: with staleDays 3, a latest recording three days
    // before the reference day is still Ok, and four days before is Stale.
    if (latest.day.daysTo(referenceDay) > staleDays)
        return Status::Stale;
    return Status::Ok;
}

void Thresholds::Settings::applyTo(Limits &limits) const
{
    // An unset setting keeps the limit already there, so an override changes only the keys its
    // section names.
    limits.warning = warning.value_or(limits.warning);
    limits.critical = critical.value_or(limits.critical);
    limits.filesWarning = filesWarning.value_or(limits.filesWarning);
    limits.filesCritical = filesCritical.value_or(limits.filesCritical);
    limits.forecastDays = forecastDays.value_or(limits.forecastDays);
    limits.forecastCriticalDays = forecastCriticalDays.value_or(limits.forecastCriticalDays);
    limits.staleDays = staleDays.value_or(limits.staleDays);
    limits.byEarlyDay = byEarlyDay.value_or(limits.byEarlyDay);
}

Thresholds Thresholds::read(const QString &iniPath)
{
    return fromIni(IniFile(iniPath));
}

// Every mistake of every section is named at once, one per line, so that one edit mends them all.
Thresholds Thresholds::fromIni(const IniFile &ini)
{
    Thresholds thresholds;
    QStringList problems;
    // Sections of other names are left alone; only names starting with "Schwellen" that fit none
    // of the three forms are reported.
    for (const QString &section : ini.sectionNames()) {
        if (sameName(section, generalSection))
            thresholds.m_general = readSection(ini, section, problems);
        else if (const std::optional<QString> key = overrideKey(section))
            thresholds.m_overrides.insert(*key, readSection(ini, section, problems));
        else if (startsWithGeneralSection(section))
            problems << unknownSection(section);
    }
    // Thrown only after all sections are read, so the message names every mistake.
    if (!problems.isEmpty())
        throw PlattwartError(problems.join(QLatin1Char('\n')));
    return thresholds;
}

Thresholds::Settings Thresholds::readSection(const IniFile &ini, const QString &section, QStringList &problems)
{
    // Lines without a value are reported before the keys are read.
    for (const QString &line : ini.linesWithoutValue(section)) {
        problems << QString(QStringLiteral("Die Zeile \"%1\" im Abschnitt [%2] von \"plattwart.ini\" ist ungültig: "
                                           "erwartet wird Schlüssel=Wert, etwa \"Warnung=20 %\""))
                        .arg(line, section);
    }
    Settings settings;
    // A key given twice is assigned twice, so the later value stands.
    for (const auto &[key, value] : ini.entries(section)) {
        if (sameName(key, warningKey))
            settings.warning = spaceLimit(section, key, value, problems);
        else if (sameName(key, criticalKey))
            settings.critical = spaceLimit(section, key, value, problems);
        else if (sameName(key, daysKey))
            settings.forecastDays = dayCount(section, key, value, problems);
        else if (sameName(key, criticalDaysKey))
            settings.forecastCriticalDays = dayCount(section, key, value, problems);
        else if (sameName(key, ageKey))
            settings.staleDays = dayCount(section, key, value, problems);
        else if (sameName(key, filesKey))
            settings.filesWarning = fileLimit(section, key, value, problems);
        else if (sameName(key, criticalFilesKey))
            settings.filesCritical = fileLimit(section, key, value, problems);
        else
            problems << QString(QStringLiteral("Unbekannter Schlüssel %1 im Abschnitt [%2] von \"plattwart.ini\": "
                                               "erlaubt sind Warnung, Kritisch, Tage, TageKritisch, Alter, Dateien "
                                               "und DateienKritisch"))
                            .arg(key, section);
    }
    return settings;
}

Thresholds::Limits Thresholds::limits(const QString &machine, const QString &letter) const
{
    // The defaults of Limits stay where no section sets a key.
    Limits limits;
    if (m_general)
        m_general->applyTo(limits);
    // The fleet's overview asks for every drive: without sections of machines no name needs lowering.
    if (m_overrides.isEmpty())
        return limits;
    // The machine's override comes before the drive's, so [Schwellen PC1:C] wins over [Schwellen
    // PC1]: machine "PC1" and letter "C" look up "pc1", then "pc1:c".
    const QString machineKey = machine.toLower();
    const QString driveKey = machineKey + QLatin1Char(':') + letter.toLower();
    for (const QString &key : {machineKey, driveKey}) {
        const auto found = m_overrides.constFind(key);
        if (found != m_overrides.constEnd())
            found->applyTo(limits);
    }
    return limits;
}

QString Thresholds::statusText(Status status)
{
    // Ok breaks out to the shared return, so every path returns a text.
    switch (status) {
    case Status::Critical:
        return QStringLiteral("kritisch");
    case Status::Warning:
        return QStringLiteral("Warnung");
    case Status::Stale:
        return QStringLiteral("veraltet");
    case Status::Ok:
        break;
    }
    return QStringLiteral("OK");
}
