// Times the viewer's day query in-process against the raw engine on the same SQL and the same rows.
//
//   dayquery_bench [--sqlite FOLDER] [--postgresql] [--runs N] MACHINESxDISKSxDAYS...
//
// Viewer: from the date change until the model holds every row of the day and the cells of the grid's
// first screen (20 rows × 7 columns) are formatted as shown. Raw: the SQLite C API or libpq running the
// same text and reading every value of every row. The two alternate run by run over days spread across
// the fleet. For scale, a forward-only Database::exec on the viewer's connection reads the same values, each
// as a QVariant: what the general statement path costs against readRows, which the day query takes. A
// second figure formats every cell of the day, as scrolling through it does. The databases come from
// generate.

#include "benchfleet.h"
#include "database.h"
#include "daymodel.h"
#include "dayquery.h"

#include <QElapsedTimer>
#include <QStringList>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int firstScreenRows = 20;

// Keeps the compiler from dropping reads whose results are otherwise unused.
volatile std::size_t sink = 0;

// The raw engine: runs a query text and reads every value of every row; returns the row count.
class RawEngine
{
public:
    virtual ~RawEngine() = default;
    virtual int run(const QByteArray &sql) = 0;
};

class RawSqlite : public RawEngine
{
public:
    explicit RawSqlite(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~RawSqlite() override { sqlite3_close(m_db); }

    int run(const QByteArray &sql) override
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        int rows = 0;
        std::size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < 4; ++column) {
                sqlite3_column_text(statement, column);
                bytes += std::size_t(sqlite3_column_bytes(statement, column));
            }
            bytes += std::size_t(sqlite3_column_int(statement, 4) + sqlite3_column_int(statement, 5));
            ++rows;
        }
        sqlite3_finalize(statement);
        sink = sink + bytes;
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

class RawPostgres : public RawEngine
{
public:
    explicit RawPostgres(const std::string &conninfo)
        : m_conn(PQconnectdb(conninfo.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            throw std::runtime_error(message);
        }
    }
    ~RawPostgres() override { PQfinish(m_conn); }

    int run(const QByteArray &sql) override
    {
        PGresult *result = PQexec(m_conn, sql.constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            PQclear(result);
            throw std::runtime_error(PQerrorMessage(m_conn));
        }
        const int rows = PQntuples(result);
        std::size_t bytes = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 6; ++column)
                bytes += std::strlen(PQgetvalue(result, row, column));
        }
        PQclear(result);
        sink = sink + bytes;
        return rows;
    }

private:
    PGconn *m_conn;
};

// Database::exec alone: the same text, every value of every row read once as a QVariant.
int readByExec(Database &database, const QString &sql)
{
    QueryResult result = database.exec(sql, {}, {}, Database::Rows::ForwardOnly);
    int rows = 0;
    std::size_t types = 0;
    while (result.next()) {
        for (int column = 0; column < 6; ++column)
            types += std::size_t(result.value(column).typeId());
        ++rows;
    }
    sink = sink + types;
    return rows;
}

std::size_t formatCells(const DayModel &model, int rows)
{
    std::size_t characters = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < DayModel::ColumnCount; ++column)
            characters += std::size_t(model.index(row, column).data(Qt::DisplayRole).toString().size());
    }
    return characters;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures
{
    int rowsPerDay = 0;
    double viewer = 0;      // ms, median
    double raw = 0;
    double exec = 0;
    double allCells = 0;
};

Figures measure(Database::Engine engine, const QString &connectionString, RawEngine &raw, const Fleet &fleet, int runs)
{
    Database database;
    database.setConnectionString(connectionString);
    database.open();
    DayQuery query(database);
    DayModel model;

    const std::vector<QDate> days = fleet.sampleDays(runs);
    std::vector<double> viewerTimes;
    std::vector<double> rawTimes;
    std::vector<double> execTimes;
    std::vector<double> allCellsTimes;
    Figures figures;
    // The first pair warms caches and is not counted.
    for (int run = -1; run < runs; ++run) {
        const QDate day = days[std::size_t(std::max(run, 0))];
        const QString sql = SqlDialect::engineSql(DayQuery::lines(day).join(QLatin1Char('\n')), engine);
        const QByteArray sqlText = sql.toUtf8();
        double viewerMs = 0;
        double rawMs = 0;
        double execMs = 0;
        int rawRows = 0;
        int execRowCount = 0;
        const auto viewerRun = [&] {
            QElapsedTimer timer;
            timer.start();
            model.setRows(query.run(day));
            sink = sink + formatCells(model, std::min(firstScreenRows, model.rowCount()));
            viewerMs = elapsedMs(timer);
        };
        const auto rawRun = [&] {
            QElapsedTimer timer;
            timer.start();
            rawRows = raw.run(sqlText);
            rawMs = elapsedMs(timer);
        };
        const auto execRun = [&] {
            QElapsedTimer timer;
            timer.start();
            execRowCount = readByExec(database, sql);
            execMs = elapsedMs(timer);
        };
        // Alternating the order spreads any advantage of going second over both.
        if (run % 2 == 0) {
            viewerRun();
            rawRun();
            execRun();
        } else {
            execRun();
            rawRun();
            viewerRun();
        }
        if (rawRows != model.rowCount() || execRowCount != rawRows)
            throw std::runtime_error("viewer and raw engine read different rows");
        QElapsedTimer timer;
        timer.start();
        sink = sink + formatCells(model, model.rowCount());
        const double allCellsMs = elapsedMs(timer);
        if (run < 0)
            continue;
        figures.rowsPerDay = model.rowCount();
        viewerTimes.push_back(viewerMs);
        rawTimes.push_back(rawMs);
        execTimes.push_back(execMs);
        allCellsTimes.push_back(allCellsMs);
    }
    figures.viewer = bench::median(viewerTimes);
    figures.raw = bench::median(rawTimes);
    figures.exec = bench::median(execTimes);
    figures.allCells = bench::median(allCellsTimes);
    return figures;
}

void report(const char *engine, const std::vector<Fleet> &fleets, const std::vector<Figures> &figures)
{
    std::printf("\n%s: day query, median ms of the runs\n", engine);
    std::printf("  %-12s %9s %6s %8s %8s %7s %8s %7s %11s\n", "fleet", "rows", "a day", "viewer", "raw", "ratio",
                "exec", "ratio", "every cell");
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const Figures &f = figures[i];
        std::printf("  %-12s %9lld %6d %8.2f %8.2f %6.2fx %8.2f %6.2fx %8.2f ms\n", qPrintable(fleets[i].size()),
                    fleets[i].rows(), f.rowsPerDay, f.viewer, f.raw, f.viewer / f.raw, f.exec, f.exec / f.raw,
                    f.allCells);
    }
    // The cost should follow the rows of the day, not the size of the database.
    std::map<int, std::size_t> smallest;
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const auto found = smallest.find(figures[i].rowsPerDay);
        if (found == smallest.end() || fleets[i].rows() < fleets[found->second].rows())
            smallest[figures[i].rowsPerDay] = i;
    }
    for (std::size_t i = 0; i < fleets.size(); ++i) {
        const std::size_t base = smallest[figures[i].rowsPerDay];
        if (base != i) {
            std::printf("  viewer on %s rows / on %s rows (same rows a day): %.2fx\n", qPrintable(fleets[i].size()),
                        qPrintable(fleets[base].size()), figures[i].viewer / figures[base].viewer);
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return BenchOptions::runProgram(argc, argv, "dayquery_bench", "[--sqlite FOLDER] [--postgresql] [--runs N]", [](const BenchOptions &options) {
        if (!options.sqliteFolder.isEmpty()) {
            std::vector<Figures> figures;
            for (const Fleet &fleet : options.fleets) {
                RawSqlite raw(fleet.sqliteFile(options.sqliteFolder));
                figures.push_back(measure(Database::Engine::SQLite, bench::sqliteString(fleet, options.sqliteFolder), raw,
                                          fleet, options.runs));
            }
            report("SQLite", options.fleets, figures);
        }
        if (options.postgres) {
            std::vector<Figures> figures;
            for (const Fleet &fleet : options.fleets) {
                RawPostgres raw(bench::libpqConninfo(bench::postgresString(fleet)));
                figures.push_back(measure(Database::Engine::PostgreSQL, bench::postgresString(fleet), raw, fleet,
                                          options.runs));
            }
            report("PostgreSQL", options.fleets, figures);
        }
        return 0;
    });
}
