#include "reportcommandline.h"

#include "usageerror.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <array>
#include <vector>

namespace {

using Command = ReportCommandLine::Command;

struct OptionInfo
{
    const char *name;
    const char *valueName;   // nullptr for a switch
    const char *help;
};

struct CommandInfo
{
    Command command;
    const char *name;
    const char *synopsis;
    const char *summary;
    int maxArguments;
    std::vector<OptionInfo> options;
};

const std::array<CommandInfo, 1> &commands()
{
    static const std::array<CommandInfo, 1> table = {{
        {Command::Tag, "tag", "[DATUM] [--csv]",
         "Alle Laufwerke aller Rechner an einem Tag (Vorgabe: heute), wie die Tagesansicht des Viewers.", 1,
         {{"--csv", nullptr, "als CSV (RFC 4180) mit Kopfzeile, ISO-Daten und Dezimalpunkt"}}},
    }};
    return table;
}

const CommandInfo *commandInfo(Command command)
{
    for (const CommandInfo &info : commands()) {
        if (info.command == command)
            return &info;
    }
    return nullptr;
}

const OptionInfo *optionInfo(const CommandInfo &command, const QString &name)
{
    for (const OptionInfo &option : command.options) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

QString programHelp()
{
    QString text = QStringLiteral("Aufruf: plattwart-report BEFEHL [OPTIONEN]\n\n"
                                  "Berichte aus der Datenbank, die \"plattwart.ini\" neben dem Programm nennt.\n\n"
                                  "Befehle:\n");
    for (const CommandInfo &info : commands())
        text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(info.name).leftJustified(12), QString::fromUtf8(info.summary));
    return text + QStringLiteral("\nplattwart-report BEFEHL --help zeigt die Optionen eines Befehls.\n");
}

QString commandHelp(const CommandInfo &info)
{
    QString text = QStringLiteral("Aufruf: plattwart-report %1 %2\n\n%3\n\nOptionen:\n")
                       .arg(QLatin1String(info.name), QString::fromUtf8(info.synopsis), QString::fromUtf8(info.summary));
    for (const OptionInfo &option : info.options) {
        const QString left = QLatin1String(option.name)
                             % (option.valueName ? QLatin1Char(' ') % QLatin1String(option.valueName) : QString());
        text += QStringLiteral("  %1  %2\n").arg(left.leftJustified(22), QString::fromUtf8(option.help));
    }
    return text + QStringLiteral("  %1  diese Hilfe\n").arg(QStringLiteral("-h, --help").leftJustified(22));
}

} // namespace

ReportCommandLine::ReportCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        throw UsageError(QStringLiteral("Es fehlt ein Befehl; plattwart-report --help zeigt alle."));
    if (isHelp(arguments.first())) {
        m_help = true;
        return;
    }
    m_command = commandOf(arguments);
    if (m_command == Command::None)
        throw UsageError(QStringLiteral("Den Befehl „%1“ gibt es nicht; plattwart-report --help zeigt alle.")
                             .arg(arguments.first()));
    parseOptions(arguments.mid(1));
}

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
        if (isHelp(argument)) {
            m_help = true;
            continue;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            takeArgument(argument);
            continue;
        }
        const qsizetype equals = argument.startsWith(QLatin1String("--")) ? argument.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? argument : argument.left(equals);
        const OptionInfo *option = optionInfo(info, name);
        if (!option)
            throw UsageError(QStringLiteral("Die Option „%1“ gibt es für „%2“ nicht; plattwart-report %2 --help "
                                            "zeigt alle.").arg(name, QLatin1String(info.name)));
        if (!option->valueName) {
            if (equals >= 0)
                throw UsageError(QStringLiteral("Die Option „%1“ nimmt keinen Wert.").arg(name));
            m_values.insert(name, QString());
        } else if (equals >= 0) {
            m_values.insert(name, argument.mid(equals + 1));
        } else if (i + 1 < arguments.size()) {
            m_values.insert(name, arguments[++i]);
        } else {
            throw UsageError(QStringLiteral("Der Option „%1“ fehlt ihr Wert %2.").arg(name, QLatin1String(option->valueName)));
        }
    }
}

void ReportCommandLine::takeArgument(const QString &argument)
{
    const CommandInfo &info = *commandInfo(m_command);
    if (m_arguments.size() >= info.maxArguments)
        throw UsageError(QStringLiteral("„%1“ ist zu viel für „%2“; plattwart-report %2 --help zeigt den Aufruf.")
                             .arg(argument, QLatin1String(info.name)));
    m_arguments << argument;
}

int ReportCommandLine::days(const QString &option, int fallback) const
{
    if (!isSet(option))
        return fallback;
    bool ok = false;
    const int count = value(option).toInt(&ok);
    if (!ok || count < 0)
        throw UsageError(QStringLiteral("Der Wert „%1“ der Option „%2“ ist keine Zahl von Tagen (0 oder mehr).")
                             .arg(value(option), option));
    return count;
}

QDate ReportCommandLine::date(const QString &text)
{
    static const QRegularExpression german(QStringLiteral("^([0-9]{2})\\.([0-9]{2})\\.([0-9]{4})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    QDate day;
    if (const QRegularExpressionMatch match = german.match(text); match.hasMatch())
        day = QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    else if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch())
        day = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid())
        throw UsageError(QStringLiteral("„%1“ ist kein Datum; erwartet wird TT.MM.JJJJ oder JJJJ-MM-TT.").arg(text));
    return day;
}
