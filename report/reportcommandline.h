#pragma once

#include "thresholds.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of plattwart-report: a command, then its options and arguments. Options take their
// value as the next argument or, long ones, after '=' (--tage=5). Every mistake throws UsageError.
class ReportCommandLine
{
public:
    enum class Command { None, Tag, Uebersicht, Pruefen, Metriken, Bericht, Prognosen };

    // arguments without the program's name.
    explicit ReportCommandLine(const QStringList &arguments);

    // The command that the first argument names; None for none or an unknown one.
    static Command commandOf(const QStringList &arguments);
    // The exit status of a usage error: 3 (UNKNOWN) for the check, as monitoring systems expect, 2 else.
    static int usageExitStatus(Command command);
    // The help of a command, or of the program for None.
    static QString helpText(Command command);

    Command command() const { return m_command; }
    bool helpRequested() const { return m_help; }
    bool isSet(const QString &option) const { return m_values.contains(option); }
    // The option's value; the last one where it is given more than once.
    QString value(const QString &option) const;
    // Every value of an option that may be given more than once, in their order.
    QStringList values(const QString &option) const { return m_values.value(option); }
    QStringList arguments() const { return m_arguments; }

    // The option's value as a count of days (0 to a hundred years); nothing when the option is not given.
    std::optional<int> days(const QString &option) const;
    // The option's value as a free-space limit, "20%" or "20%,50000MB" (or as in "plattwart.ini",
    // "20 %; 50000 MB"); nothing when the option is not given.
    std::optional<Thresholds::SpaceLimit> spaceLimit(const QString &option) const;
    // The limits that -w, -c, --tage, --tage-kritisch and --alter give; each beats every section of
    // "plattwart.ini".
    Thresholds::Settings thresholdOverrides() const;
    // A day written TT.MM.JJJJ or JJJJ-MM-TT.
    static QDate date(const QString &text);

private:
    void parseOptions(const QStringList &arguments);
    void takeArgument(const QString &argument);

    Command m_command = Command::None;
    bool m_help = false;
    QHash<QString, QStringList> m_values;
    QStringList m_arguments;
};
