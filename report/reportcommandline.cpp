/*
 * Parses plattwart-report's arguments against one table of commands. Each entry gives a command's
 * name, its help texts, how many plain arguments it takes and which options it knows. The
 * constructor picks the command from the first argument. parseOptions then walks the rest, storing
 * option values in m_values and passing plain words to takeArgument. Help texts are printed from
 * the same table, so a new option needs only a new entry there. The typed getters (days,
 * spaceLimit, date) convert the collected texts on request and throw UsageError for text they
 * cannot read.
 */
#include "reportcommandline.h"

#include "usageerror.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <array>
#include <vector>

namespace {

using Command = ReportCommandLine::Command;

// One option as the table lists it; name is matched in full, so a short and a long spelling would
// need separate entries.
struct OptionInfo
{
    const char *name;
    const char *valueName;   // nullptr for a switch
    const char *help;
};

// maxArguments bounds the plain, non-option arguments that takeArgument accepts; options lists
// every option that parseOptions accepts for this command.
struct CommandInfo
{
    Command command;
    const char *name;
    const char *synopsis;
    const char *summary;
    int maxArguments;
    std::vector<OptionInfo> options;
};

const std::array<CommandInfo, 6> &commands()
{
    // This is built once on first use. Its order is the order of the program help and the order in
    // which commandOf looks for a name. Command::None has no entry.
    static const std::array<CommandInfo, 6> table = {{
        {Command::Tag, "tag", "[DATUM] [--csv]",
         "Alle Laufwerke aller Rechner an einem Tag (Vorgabe: heute), wie die Tagesansicht des Viewers.", 1,
         {{"--csv", nullptr, "als CSV (RFC 4180) mit Kopfzeile, ISO-Daten und Dezimalpunkt"}}},
        {Command::Uebersicht, "uebersicht", "[--stichtag DATUM] [--nur-probleme] [--csv]",
         "Der letzte Stand jedes Laufwerks mit Trend, Vorhersage und Status, die dringendsten zuerst.", 0,
         {{"--stichtag", "DATUM", "der Bezugstag (Vorgabe: heute)"},
          {"--nur-probleme", nullptr, "nur Laufwerke, die nicht OK sind"},
          {"--csv", nullptr, "als CSV (RFC 4180) mit Kopfzeile, ISO-Daten und Dezimalpunkt"}}},
        {Command::Pruefen, "pruefen", "[-w SCHWELLE] [-c SCHWELLE] [--tage N] [--tage-kritisch N] [--fruehestens] "
                                      "[--alter N] [--server NAME]",
         "Eine Prüfung für Nagios, Icinga und andere: Status OK, WARNING, CRITICAL oder UNKNOWN als erste Zeile "
         "und als Exit-Status 0, 1, 2 oder 3, mit Leistungsdaten je Laufwerk.", 0,
         {{"-w", "SCHWELLE", "Warnung unter diesem freien Anteil, etwa 20% oder 20%,50000MB"},
          {"-c", "SCHWELLE", "kritisch unter diesem freien Anteil, etwa 10% oder 10%,20000MB"},
          {"--tage", "N", "Warnung, wenn die Vorhersage in N Tagen voraussichtlich voll ist"},
          {"--tage-kritisch", "N", "kritisch, wenn die Vorhersage in N Tagen voraussichtlich voll ist"},
          {"--fruehestens", nullptr, "--tage und --tage-kritisch am frühesten Tag des Bereichs der Vorhersage messen"},
          {"--alter", "N", "veraltet, wenn die letzte Aufzeichnung mehr als N Tage zurückliegt"},
          {"--server", "NAME", "nur dieser Rechner"}}},
        {Command::Metriken, "metriken", "[--ausgabe DATEI]",
         "Der letzte Stand jedes Laufwerks als Prometheus-Metriken, etwa für den Textfile-Collector von "
         "prometheus-node-exporter.", 0,
         {{"--ausgabe", "DATEI", "in diese Datei statt auf die Standardausgabe, ersetzt in einem Schritt"}}},
        {Command::Bericht, "bericht", "--an ADRESSE... [--von ADRESSE] [--nur-probleme|--alle] [--stichtag DATUM] "
                                      "[--server NAME] [--html DATEI]",
         "Der Morgenbericht als Mail (MIME, Text und HTML mit Diagrammen) für „sendmail -t“, oder als Seite.", 0,
         {{"--an", "ADRESSE", "Empfänger, admin@example.org oder „Name <admin@example.org>“; mehrfach möglich"},
          {"--von", "ADRESSE", "Absender (Vorgabe: plattwart@ dieser Rechner)"},
          {"--nur-probleme", nullptr, "nur Laufwerke, die nicht OK sind (Vorgabe)"},
          {"--alle", nullptr, "auch die Laufwerke, die OK sind"},
          {"--stichtag", "DATUM", "der Bezugstag (Vorgabe: heute)"},
          {"--server", "NAME", "nur dieser Rechner"},
          {"--html", "DATEI", "als eine HTML-Seite in diese Datei, ersetzt in einem Schritt; ohne --an keine Mail"}}},
        {Command::Prognosen, "prognosen", "",
         "Berechnet auf allen Kernen jede fehlende oder veraltete Prognose und speichert sie beim Laufwerk, etwa "
         "nach einem Update des Schemas oder der Programme oder einem anders geladenen Bestand.", 0, {}},
    }};
    return table;
}

// This is a linear search over the table; it returns nullptr only for Command::None, which
// helpText turns into the program help.
const CommandInfo *commandInfo(Command command)
{
    for (const CommandInfo &info : commands()) {
        if (info.command == command)
            return &info;
    }
    return nullptr;
}

// Names compare in full, so "--tage=5" must be cut at '=' before the lookup, and a prefix such as
// "--ta" finds nothing.
const OptionInfo *optionInfo(const CommandInfo &command, const QString &name)
{
    for (const OptionInfo &option : command.options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

// Help is recognised anywhere. As the first argument it asks for the program help; after a command
// it asks for that command's help.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

QString programHelp()
{
    QString text = QStringLiteral("Aufruf: plattwart-report BEFEHL [OPTIONEN]\n\n"
                                  "Berichte aus der Datenbank, die \"plattwart.ini\" neben dem Programm nennt.\n\n"
                                  "Befehle:\n");
    // Names are padded to twelve columns so that the summaries start in one column.
    for (const CommandInfo &info : commands())
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(info.name).leftJustified(12), QString::fromUtf8(info.summary));
    return text + QStringLiteral("\nplattwart-report BEFEHL --help zeigt die Optionen eines Befehls.\n");
}

QString commandHelp(const CommandInfo &info)
{
    QString text = QStringLiteral("Aufruf: plattwart-report %1 %2\n\n%3\n\nOptionen:\n")
                       .arg(QLatin1String(info.name), QString::fromUtf8(info.synopsis), QString::fromUtf8(info.summary));
    for (const OptionInfo &option : info.options) {
        // The left column is the option with its value name, as in "--tage N", padded to 22
        // columns. The -h, --help line is appended for every command.
        const QString left = QLatin1String(option.name)
                             % (option.valueName ? QLatin1Char(' ') % QLatin1String(option.valueName) : QString());
        text += QStringLiteral("  %1  %2\n").arg(left.leftJustified(22), QString::fromUtf8(option.help));
    }
    return text + QStringLiteral("  %1  diese Hilfe\n").arg(QStringLiteral("-h, --help").leftJustified(22));
}

} // namespace

// When the first argument asks for help, the constructor returns before a command is chosen, so
// m_command stays None and helpText gives the program help. An unknown first word throws before
// parseOptions runs, because parseOptions dereferences the command's table entry.
ReportCommandLine::ReportCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("Es fehlt ein Befehl (tag, uebersicht, pruefen, metriken oder bericht); "
                                        "plattwart-report --help zeigt alle."));
    if (isHelp(arguments.first())) {
        m_help = true;
        return;
    }
    m_command = commandOf(arguments);
    if (m_command == Command::None)
        throw UsageError(QStringLiteral("Den Befehl „%1“ gibt es nicht; plattwart-report --help zeigt alle.")
                             .arg(arguments.first()));
    // mid(1) drops the command word itself.
    parseOptions(arguments.mid(1));
}

// Only the first element is looked at, and an empty list gives None. run calls this before the
// constructor has checked anything, so it must not throw.
ReportCommandLine::Command ReportCommandLine::commandOf(const QStringList &arguments)
{
    for (const CommandInfo &info : commands()) {
        if (!arguments.isEmpty() && arguments.first() == QLatin1String(info.name))
            return info.command;
    }
    return Command::None;
}

int ReportCommandLine::usageExitStatus(Command command)
{
    return command == Command::Pruefen ? 3 : 2;
}

QString ReportCommandLine::helpText(Command command)
{
    const CommandInfo *info = commandInfo(command);
    return info ? commandHelp(*info) : programHelp();
}

void ReportCommandLine::parseOptions(const QStringList &arguments)
{
    const CommandInfo &info = *commandInfo(m_command);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // A help option after the command is recorded but does not stop parsing, so a later
        // unknown option still throws.
        if (isHelp(argument)) {
            m_help = true;
            continue;
        }
        // A lone "-" and any word not starting with '-' are plain arguments, wherever they stand
        // among the options.
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            takeArgument(argument);
            continue;
        }
        // Only long options may carry a value after '='. "--tage=5" splits into "--tage" and "5",
        // while "-w=20%" stays whole and is looked up as an unknown option.
        const qsizetype equals = argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionInfo *option = optionInfo(info, name);
        if (!option)
            throw UsageError(QStringLiteral("Die Option „%1“ gibt es für „%2“ nicht; plattwart-report %2 --help "
                                            "zeigt alle.").arg(name, QLatin1String(info.name)));
        // A switch stores one empty string per use, so isSet sees it and values() counts how often
        // it was given.
        if (!option->valueName) {
            if (equals >= 0)
                throw UsageError(QStringLiteral("Die Option „%1“ nimmt keinen Wert.").arg(name));
            m_values[name].append(QString());
        } else if (equals >= 0) {
            // Everything after the first '=' is the value, so "--an=a=b" gives "a=b", and
            // "--tage=" gives an empty value.
            m_values[name].append(argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value even when it starts with '-', so "-w -c"
            // gives -w the value "-c". The index moves past it so it is not parsed again.
            m_values[name].append(arguments[++i]);
        } else {
            throw UsageError(QStringLiteral("Der Option „%1“ fehlt ihr Wert %2.").arg(name, QLatin1String(option->valueName)));
        }
    }
}

// Checked against maxArguments: tag takes one date and every other command none, so any plain word
// given to those throws.
void ReportCommandLine::takeArgument(const QString &argument)
{
    const CommandInfo &info = *commandInfo(m_command);
    if (m_arguments.size() >= info.maxArguments)
        throw UsageError(QStringLiteral("„%1“ ist zu viel für „%2“; plattwart-report %2 --help zeigt den Aufruf.")
                             .arg(argument, QLatin1String(info.name)));
    m_arguments << argument;
}

QString ReportCommandLine::value(const QString &option) const
{
    // This gives a null QString for an option that was never given.
    const QStringList given = m_values.value(option);
    return given.isEmpty() ? QString() : given.last();
}

// An absent option gives nothing, but a given option whose text parseDays rejects throws, so a
// mistyped limit is never silently dropped.
std::optional<int> ReportCommandLine::days(const QString &option) const
{
    if (!isSet(option))
        return std::nullopt;
    const QString text = value(option);
    const std::optional<int> count = Thresholds::parseDays(text);
    if (!count)
        throw UsageError(QStringLiteral("Der Wert „%1“ der Option „%2“ ist keine Zahl von Tagen wie 14.").arg(text, option));
    return count;
}

std::optional<Thresholds::SpaceLimit> ReportCommandLine::spaceLimit(const QString &option) const
{
    if (!isSet(option))
        return std::nullopt;
    // The monitoring plugins' "20%,50000MB" is the INI's "20 %; 50000 MB".
    static const QRegularExpression comma(QStringLiteral("%\\s*,"));
    const QString text = value(option);
    // The copy keeps text as the user wrote it, so the error message quotes that and not the
    // rewritten form.
    const std::optional<Thresholds::SpaceLimit> limit = Thresholds::SpaceLimit::parse(QString(text).replace(comma, QStringLiteral("%;")));
    if (!limit)
        throw UsageError(QStringLiteral("Der Wert „%1“ der Option „%2“ ist keine Schwelle wie 20% oder 20%,50000MB.")
                             .arg(text, option));
    return limit;
}

// Each field stays empty unless its option was given. --fruehestens can set byEarlyDay to true but
// never to false.
Thresholds::Settings ReportCommandLine::thresholdOverrides() const
{
    Thresholds::Settings overrides;
    overrides.warning = spaceLimit(QStringLiteral("-w"));
    overrides.critical = spaceLimit(QStringLiteral("-c"));
    overrides.forecastDays = days(QStringLiteral("--tage"));
    overrides.forecastCriticalDays = days(QStringLiteral("--tage-kritisch"));
    overrides.staleDays = days(QStringLiteral("--alter"));
    if (isSet(QStringLiteral("--fruehestens")))
        overrides.byEarlyDay = true;
    return overrides;
}

QDate ReportCommandLine::date(const QString &text)
{
    // Both patterns are anchored with \A and \z, so trailing text fails. The German form puts the
    // day first, so captures 3, 2 and 1 give year, month and day.
    static const QRegularExpression german(QStringLiteral("\\A([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})\\z"));
    static const QRegularExpression iso(QStringLiteral("\\A([0-9]{4})-([0-9]{2})-([0-9]{2})\\z"));
    QDate day;
    if (const QRegularExpressionMatch match = german.match(text); match.hasMatch())
        day = QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    else if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch())
        day = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // A well-formed but impossible day, such as a February 31st, gives an invalid QDate and throws
    // here, as does text that matched neither form.
    if (!day.isValid())
        throw UsageError(QStringLiteral("„%1“ ist kein Datum; erwartet wird TT.MM.JJJJ oder JJJJ-MM-TT.").arg(text));
    return day;
}
