#pragma once

#include "benchtiming.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A generated fleet: machines × disks × days of daily recordings, the last on lastDay. Its SQLite file
// and its PostgreSQL database are named after its size, so that every benchmark finds the same data.
struct Fleet
{
    int machines = 1000;
    int disks = 5;
    int days = 2;
    QDate lastDay = QDate(2024, 6, 30);

    // "1000x5x200"; nothing for a text of another form.
    static std::optional<Fleet> parse(const QString &text);

    QString size() const;
    qint64 rows() const { return qint64(machines) * disks * days; }
    int rowsPerDay() const { return machines * disks; }
    QDate firstDay() const { return lastDay.addDays(1 - days); }
    // count days spread evenly over the fleet's days, first and last included.
    std::vector<QDate> sampleDays(int count) const;

    QString name() const { return QStringLiteral("plattwart_bench_") + size(); }
    QString sqliteFile(const QString &folder) const;
};

// The command line the benchmark programs share: [--sqlite FOLDER] [--postgresql] [--reuse] [--runs N] FLEET...
struct BenchOptions
{
    QString sqliteFolder;
    bool postgres = false;
    bool reuse = false;
    int runs = 15;
    std::vector<Fleet> fleets;

    // The options of the program's arguments; nothing when one of them is not understood.
    static std::optional<BenchOptions> parse(const QStringList &arguments);

    // The main function of a fleet benchmark: parses the arguments (usage and exit status 2 when they are not
    // understood), calls run with them and turns an error into its message and exit status 1.
    static int runProgram(int argc, char *argv[], const char *program, const char *options,
                          const std::function<int(const BenchOptions &)> &run);
};

namespace bench {

// The superuser connection string of the PostgreSQL server (PLATTWART_TEST_PG); empty when none is set.
QString postgresAdminString();
// The connection string of a fleet's database on that server.
QString postgresString(const Fleet &fleet);
QString sqliteString(const Fleet &fleet, const QString &folder);
// A connection string of the PostgreSQL provider as libpq's conninfo, each value quoted.
std::string libpqConninfo(const QString &connectionString);

// The schema script of an engine as it stands in the source tree, without the lines that only the engine's
// tool reads (".bail on", "\set ON_ERROR_STOP on"): the statements that the C library runs.
std::string schemaScript(const char *engineFile);

} // namespace bench
