// Fills a SQLite file and/or a PostgreSQL database with a fleet's daily recordings, through the schema
// scripts (so the indexes are the ones users get) and each engine's bulk path: SQLite one transaction
// with a prepared statement, PostgreSQL COPY. The drive table's triggers are off during the load; the
// schema script then runs once more, as an upgrade does, and rebuilds the drive table in one statement.
// Then every drive's forecast is kept, as plattwart-report prognosen keeps it (also for a reused database).
//
//   generate [--sqlite FOLDER] [--postgresql] [--reuse] MACHINESxDISKSxDAYS...
//
// --postgresql uses the server that PLATTWART_TEST_PG names (a superuser connection string) and
// (re)creates the database plattwart_bench_<size> on it. --reuse keeps a database that already holds
// exactly the fleet's rows.

#include "benchfleet.h"
#include "database.h"
#include "forecastkeeper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One recording of a disk: whole MB, free space falling slowly from a start share of the capacity.
struct Recording
{
    int capacityMb;
    int freeMb;
};

quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

Recording recording(int machine, int disk, int day)
{
    static const int sizes[] = {238475, 476893, 953869, 1907729, 3815447};
    const quint32 seed = mix(quint32(machine) * 131U + quint32(disk));
    const int kapazitaet = sizes[(seed + quint32(disk)) % 5];
    const double start = kapazitaet * (0.35 + (seed % 600) / 1000.0);
    const double perDay = kapazitaet * (0.00002 + (seed >> 10) % 200 / 1e6);
    const int noise = int(mix(seed ^ quint32(day)) % 64);
    const double floor = kapazitaet * 0.01;
    return {kapazitaet, int(std::max(floor, start - perDay * day)) + noise};
}

QString machineName(int machine)
{
    return QStringLiteral("rechner%1").arg(machine, 4, 10, QLatin1Char('0'));
}

// Recorders run at different times of the morning.
QString zeit(int machine)
{
    const int seconds = 6 * 3600 + int(mix(quint32(machine)) % 7200);
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

// ---- SQLite

void sqliteCheck(sqlite3 *db, int status, const char *what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The rows of Laufwerke and of the drive table, -1 each where they cannot be counted.
const char *const countRows = "SELECT count(*) * 100000000 + (SELECT count(*) FROM Laufwerksstand) FROM Laufwerke";

// What countRows gives for a complete fleet.
qint64 complete(const Fleet &fleet)
{
    return fleet.rows() * 100000000 + fleet.rowsPerDay();
}

qint64 sqliteRows(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    sqlite3 *db = nullptr;
    qint64 rows = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *count = nullptr;
        if (sqlite3_prepare_v2(db, countRows, -1, &count, nullptr) == SQLITE_OK
            && sqlite3_step(count) == SQLITE_ROW)
            rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    sqlite3_close(db);
    return rows;
}

void generateSqlite(const Fleet &fleet, const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    sqlite3 *db = nullptr;
    sqliteCheck(db, sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                "open");
    try {
        const std::string schema = bench::schemaScript("sqlite.sql");
        sqliteCheck(db, sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), "schema");
        sqliteCheck(db, sqlite3_exec(db, "DROP TRIGGER Laufwerksstand_Einfuegen", nullptr, nullptr, nullptr), "trigger");
        // For this connection only: the bulk load needs no crash safety, and a large cache keeps the
        // second index in memory.
        sqliteCheck(db, sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; BEGIN", nullptr,
                                     nullptr, nullptr),
                    "begin");
        sqlite3_stmt *server = nullptr;
        sqliteCheck(db, sqlite3_prepare_v2(db, "INSERT INTO Server (ID, Server) VALUES (?1, ?2)", -1, &server, nullptr),
                    "prepare Server");
        std::vector<QByteArray> zeiten;
        for (int m = 1; m <= fleet.machines; ++m) {
            const QByteArray name = machineName(m).toUtf8();
            sqlite3_bind_int(server, 1, m);
            sqlite3_bind_text(server, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqliteCheck(db, sqlite3_step(server), "insert Server");
            sqlite3_reset(server);
            zeiten.push_back(zeit(m).toUtf8());
        }
        sqlite3_finalize(server);

        sqlite3_stmt *row = nullptr;
        sqliteCheck(db, sqlite3_prepare_v2(db, "INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei)"
                                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &row, nullptr),
                    "prepare Laufwerke");
        // Day by day, as the recorders add them.
        for (int d = 0; d < fleet.days; ++d) {
            const QByteArray datum = fleet.firstDay().addDays(d).toString(Qt::ISODate).toUtf8();
            for (int m = 1; m <= fleet.machines; ++m) {
                for (int k = 0; k < fleet.disks; ++k) {
                    const Recording r = recording(m, k, d);
                    const char drive = char('C' + k);
                    sqlite3_bind_int(row, 1, m);
                    sqlite3_bind_text(row, 2, datum.constData(), int(datum.size()), SQLITE_STATIC);
                    sqlite3_bind_text(row, 3, zeiten[std::size_t(m - 1)].constData(), 8, SQLITE_STATIC);
                    sqlite3_bind_text(row, 4, &drive, 1, SQLITE_TRANSIENT);
                    sqlite3_bind_int(row, 5, r.capacityMb);
                    sqlite3_bind_int(row, 6, r.freeMb);
                    sqliteCheck(db, sqlite3_step(row), "insert Laufwerke");
                    sqlite3_reset(row);
                }
            }
        }
        sqlite3_finalize(row);
        sqliteCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
        sqliteCheck(db, sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), "drive table");
        sqliteCheck(db, sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), "checkpoint");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// ---- PostgreSQL

class PgConnection
{
public:
    explicit PgConnection(const std::string &conninfo)
        : m_conn(PQconnectdb(conninfo.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            throw std::runtime_error("connect: " + message);
        }
        PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
    }
    ~PgConnection() { PQfinish(m_conn); }
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs sql (one or more statements) and returns the first value of its last result.
    std::string exec(const std::string &sql)
    {
        PGresult *result = PQexec(m_conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN;
        std::string value = ok && status == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
        PQclear(result);
        if (!ok)
            throw std::runtime_error(sql.substr(0, 60) + ": " + PQerrorMessage(m_conn));
        return value;
    }

    // COPY table FROM STDIN in text form; rows() appends lines to its buffer and calls flush as it fills.
    void copy(const std::string &copyStatement, const std::function<void(std::string &buffer, const std::function<void()> &flush)> &rows)
    {
        exec(copyStatement);
        std::string buffer;
        const auto flush = [&] {
            if (PQputCopyData(m_conn, buffer.data(), int(buffer.size())) != 1)
                throw std::runtime_error(std::string("copy: ") + PQerrorMessage(m_conn));
            buffer.clear();
        };
        rows(buffer, flush);
        if (!buffer.empty())
            flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw std::runtime_error(std::string("copy end: ") + PQerrorMessage(m_conn));
        PGresult *result = PQgetResult(m_conn);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        while ((result = PQgetResult(m_conn)))
            PQclear(result);
        if (!ok)
            throw std::runtime_error(std::string("copy: ") + PQerrorMessage(m_conn));
    }

private:
    PGconn *m_conn;
};

qint64 postgresRows(const Fleet &fleet)
{
    PgConnection admin(bench::libpqConninfo(bench::postgresAdminString()));
    const std::string name = fleet.name().toStdString();
    if (admin.exec("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'") != "1")
        return -1;
    try {
        PgConnection db(bench::libpqConninfo(bench::postgresString(fleet)));
        return std::stoll(db.exec(countRows));
    } catch (const std::exception &) {
        return -1;
    }
}

void generatePostgres(const Fleet &fleet)
{
    {
        PgConnection admin(bench::libpqConninfo(bench::postgresAdminString()));
        // The name is made of digits and letters only (Fleet::name).
        const std::string name = fleet.name().toStdString();
        admin.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
        admin.exec("CREATE DATABASE " + name);
    }
    PgConnection db(bench::libpqConninfo(bench::postgresString(fleet)));
    // The schema's own indexes, built after the rows in one sort each rather than row by row, and the
    // drive table after them in one statement rather than by a trigger per COPY.
    const std::string schema = bench::schemaScript("postgresql.sql");
    db.exec(schema);
    db.exec("BEGIN");
    db.exec("ALTER TABLE Laufwerke DISABLE TRIGGER Laufwerksstand_Einfuegen;"
            "DROP INDEX Laufwerke_Datum, Laufwerke_ServerID_Laufwerk_Datum");
    db.copy("COPY Server (ID, Server) FROM STDIN", [&](std::string &buffer, const std::function<void()> &) {
        for (int m = 1; m <= fleet.machines; ++m)
            buffer += std::to_string(m) + '\t' + machineName(m).toStdString() + '\n';
    });
    db.copy("COPY Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei) FROM STDIN",
            [&](std::string &buffer, const std::function<void()> &flush) {
                std::vector<std::string> zeiten;
                for (int m = 1; m <= fleet.machines; ++m)
                    zeiten.push_back(zeit(m).toStdString());
                for (int d = 0; d < fleet.days; ++d) {
                    const std::string datum = fleet.firstDay().addDays(d).toString(Qt::ISODate).toStdString();
                    for (int m = 1; m <= fleet.machines; ++m) {
                        for (int k = 0; k < fleet.disks; ++k) {
                            const Recording r = recording(m, k, d);
                            buffer += std::to_string(m) + '\t' + datum + '\t' + zeiten[std::size_t(m - 1)] + '\t'
                                + char('C' + k) + '\t' + std::to_string(r.capacityMb) + '\t'
                                + std::to_string(r.freeMb) + '\n';
                        }
                    }
                    if (buffer.size() > (1 << 20))
                        flush();
                }
            });
    // Rows came with their IDs: the identity goes on after them, so recorders can add machines.
    db.exec("SELECT setval(pg_get_serial_sequence('server', 'id'), (SELECT max(ID) FROM Server))");
    db.exec("ALTER TABLE Laufwerke ENABLE TRIGGER Laufwerksstand_Einfuegen");
    db.exec("COMMIT");
    db.exec("SET maintenance_work_mem = '1GB'");
    db.exec(schema);
    // What autovacuum does soon after a bulk load on a user's server.
    db.exec("VACUUM ANALYZE");
}

// What plattwart-report prognosen does after a fleet is loaded by other means: every drive's forecast kept.
void keepForecasts(const char *engine, const Fleet &fleet, const QString &connectionString)
{
    QElapsedTimer timer;
    timer.start();
    Database database;
    database.setConnectionString(connectionString);
    database.setAccess(Database::Access::Write);
    database.open();
    const qint64 kept = ForecastKeeper(database).keepMissing();
    std::printf("%-10s %-14s %10lld forecasts kept in %.1f s\n", engine, qPrintable(fleet.size()), kept,
                double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

template<typename Rows, typename Generate>
void ensure(const char *engine, const Fleet &fleet, bool reuse, Rows rows, Generate generate)
{
    if (reuse && rows() == complete(fleet)) {
        std::printf("%-10s %-14s %10lld rows, kept\n", engine, qPrintable(fleet.size()), fleet.rows());
        return;
    }
    QElapsedTimer timer;
    timer.start();
    generate();
    std::printf("%-10s %-14s %10lld rows, generated in %.1f s\n", engine, qPrintable(fleet.size()), fleet.rows(),
                double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    return BenchOptions::runProgram(argc, argv, "generate", "[--sqlite FOLDER] [--postgresql] [--reuse]", [](const BenchOptions &options) {
        if (options.postgres && bench::postgresAdminString().isEmpty()) {
            std::fprintf(stderr, "generate: --postgresql needs PLATTWART_TEST_PG\n");
            return 2;
        }
        for (const Fleet &fleet : options.fleets) {
            if (!options.sqliteFolder.isEmpty()) {
                const QString path = fleet.sqliteFile(options.sqliteFolder);
                ensure("sqlite", fleet, options.reuse, [&] { return sqliteRows(path); },
                       [&] { generateSqlite(fleet, path); });
                keepForecasts("sqlite", fleet, bench::sqliteString(fleet, options.sqliteFolder));
            }
            if (options.postgres) {
                ensure("postgresql", fleet, options.reuse, [&] { return postgresRows(fleet); },
                       [&] { generatePostgres(fleet); });
                keepForecasts("postgresql", fleet, bench::postgresString(fleet));
            }
        }
        return 0;
    });
}
