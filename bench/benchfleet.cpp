/*
 * Parses fleet sizes and the benchmark programs' shared command line, derives a fleet's sample
 * days and database names, and builds the SQLite, PostgreSQL and libpq connection strings for
 * those databases. runProgram is the entry point that ties them together: it creates the
 * QCoreApplication, parses the arguments after the program name and hands the options to the
 * benchmark. schemaScript reads an engine's schema from the source tree for the raw engines.
 */
#include "benchfleet.h"

#include "connectionstring.h"
#include "plattwarterror.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

std::optional<Fleet> Fleet::parse(const QString &text)
{
    // The digit limits keep every value well within an int: at most 999999 machines, 99 disks and
    // 99999 days.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,6})x(\\d{1,2})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    Fleet fleet;
    fleet.machines = match.captured(1).toInt();
    fleet.disks = match.captured(2).toInt();
    fleet.days = match.captured(3).toInt();
    // Letters C to Z.
    if (fleet.machines < 1 || fleet.disks < 1 || fleet.disks > 24 || fleet.days < 1)
        return std::nullopt;
    return fleet;
}

QString Fleet::size() const
{
    // The same form that parse reads, so a fleet's size parses back to the same fleet.
    return QStringLiteral("%1x%2x%3").arg(machines).arg(disks).arg(days);
}

std::vector<QDate> Fleet::sampleDays(int count) const
{
    std::vector<QDate> result;
    for (int i = 0; i < count; ++i) {
        // Integer division spreads the offsets, and qint64 keeps the product from overflowing:
        // days 200 and count 5 give 0, 49, 99, 149 and 199. A count of 1 gives only the first day,
        // and 0 gives none.
        const int offset = count > 1 ? int(qint64(i) * (days - 1) / (count - 1)) : 0;
        result.push_back(firstDay().addDays(offset));
    }
    return result;
}

QString Fleet::sqliteFile(const QString &folder) const
{
    return QDir(folder).absoluteFilePath(name() + QStringLiteral(".db"));
}

std::optional<BenchOptions> BenchOptions::parse(const QStringList &arguments)
{
    BenchOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A --sqlite or --runs with nothing after it goes on to Fleet::parse, which rejects it, so
        // the whole line is refused.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--sqlite") && hasValue)
            options.sqliteFolder = arguments.at(++i);
        else if (argument == QLatin1String("--postgresql"))
            options.postgres = true;
        else if (argument == QLatin1String("--reuse"))
            options.reuse = true;
        else if (argument == QLatin1String("--runs") && hasValue)
            options.runs = std::max(1, arguments.at(++i).toInt());
        else if (const std::optional<Fleet> fleet = Fleet::parse(argument))
            options.fleets.push_back(*fleet);
        else
            return std::nullopt;
    }
    // A line with no fleets is accepted.
    return options;
}

int BenchOptions::runProgram(int argc, char *argv[], const char *program, const char *options,
                             const std::function<int(const BenchOptions &)> &run)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program's own name.
    const std::optional<BenchOptions> parsed = parse(QCoreApplication::arguments().mid(1));
    if (!parsed) {
        std::fprintf(stderr, "usage: %s %s MACHINESxDISKSxDAYS...\n", program, options);
        return 2;
    }
    try {
        return run(*parsed);
    } catch (const PlattwartError &error) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(error.message()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
    }
    return 1;
}

namespace bench {

QString postgresAdminString()
{
    return qEnvironmentVariable("PLATTWART_TEST_PG");
}

QString postgresString(const Fleet &fleet)
{
    // Keeps the administrator's host, port, user and password and replaces only the database.
    ConnectionString settings = ConnectionString::parse(postgresAdminString());
    settings.setValue(QStringLiteral("Database"), fleet.name());
    return settings.toString();
}

QString sqliteString(const Fleet &fleet, const QString &folder)
{
    ConnectionString settings;
    settings.setValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    settings.setValue(QStringLiteral("Data Source"), fleet.sqliteFile(folder));
    return settings.toString();
}

std::string libpqConninfo(const QString &connectionString)
{
    const ConnectionString settings = ConnectionString::parse(connectionString);
    const std::pair<const char *, const char *> keywords[] = {
        {"Host", "host"}, {"Port", "port"}, {"Database", "dbname"}, {"User ID", "user"}, {"Password", "password"},
    };
    QString conninfo;
    for (const auto &[key, keyword] : keywords) {
        // Settings the string lacks are left out, so libpq uses its defaults for them.
        if (!settings.contains(QLatin1String(key)))
            continue;
        QString value = settings.value(QLatin1String(key));
        // Backslashes are doubled before quotes are escaped, so the escapes added for quotes are
        // not doubled again: a'b\c becomes 'a\'b\\c'.
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
        // Every pair ends in a space, the separator libpq expects.
        conninfo += QLatin1String(keyword) + QStringLiteral("='") + value + QStringLiteral("' ");
    }
    return conninfo.toStdString();
}

std::string schemaScript(const char *engineFile)
{
    QFile file(QStringLiteral(PLATTWART_SOURCE_DIR "/schema/") + QLatin1String(engineFile));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString());
    std::string statements;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // Lines starting with a dot or a backslash are dropped. Every other line is kept with its
        // line break.
        if (!line.startsWith('.') && !line.startsWith('\\'))
            statements += line.toStdString();
    }
    return statements;
}

} // namespace bench
