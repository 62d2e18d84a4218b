// Times whole unattended runs of the recorder against record.sh doing the same job with df and sqlite3,
// pair by pair, each on its own SQLite database made from schema/sqlite.sql, and prints the ratio of the
// medians.
//
//   record_bench PLATTWART RECORD_SH [runs]
//
// The recorder runs from a copy beside its own "plattwart.ini", without a display and without "/gui",
// as a cron job starts it.

#include "benchfleet.h"
#include "recorderrun.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Rows of Laufwerke and of Server, to check that both did the same job.
std::pair<long long, long long> rowCounts(const QString &path)
{
    sqlite3 *db = nullptr;
    std::pair<long long, long long> counts{-1, -1};
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM Laufwerke), (SELECT count(*) FROM Server)", -1,
                              &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        counts = {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1)};
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return counts;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_bench PLATTWART RECORD_SH [runs]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 30;
    try {
        QTemporaryDir folder;
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString recorder = recorderrun::prepareRecorder(QString::fromLocal8Bit(argv[1]), folder.path());
        const QString recorderDatabase = folder.filePath(QStringLiteral("plattwart.db"));
        const QString scriptDatabase = folder.filePath(QStringLiteral("record.db"));
        recorderrun::createDatabase(scriptDatabase);

        const std::vector<std::string> environment = recorderrun::environmentWithoutDisplay();
        const std::vector<std::string> recorderRun = {recorder.toStdString()};
        const std::vector<std::string> scriptRun = {"/bin/sh", argv[2], scriptDatabase.toStdString()};
        std::vector<double> recorderTimes;
        std::vector<double> scriptTimes;
        // The first pair warms the caches and is not counted; then the order alternates pair by pair.
        for (int run = -1; run < runs; ++run) {
            double recorderMs = 0;
            double scriptMs = 0;
            if (run % 2 == 0) {
                recorderMs = recorderrun::timedRun(recorderRun, environment);
                scriptMs = recorderrun::timedRun(scriptRun, environment);
            } else {
                scriptMs = recorderrun::timedRun(scriptRun, environment);
                recorderMs = recorderrun::timedRun(recorderRun, environment);
            }
            if (run >= 0) {
                recorderTimes.push_back(recorderMs);
                scriptTimes.push_back(scriptMs);
            }
        }
        const auto recorderRows = rowCounts(recorderDatabase);
        const auto scriptRows = rowCounts(scriptDatabase);
        if (recorderRows != scriptRows || recorderRows.second != 1) {
            std::fprintf(stderr, "record_bench: the recorder stored %lld rows on %lld machines, record.sh %lld on %lld\n",
                         recorderRows.first, recorderRows.second, scriptRows.first, scriptRows.second);
            return 1;
        }
        const double recorderMs = bench::median(recorderTimes);
        const double scriptMs = bench::median(scriptTimes);
        std::printf("\nrecording run, median of %d pairs (%lld disk rows a run)\n", runs,
                    recorderRows.first / (runs + 1));
        std::printf("  plattwart   %8.2f ms\n  record.sh   %8.2f ms\n  ratio       %8.2fx\n", recorderMs, scriptMs,
                    recorderMs / scriptMs);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "record_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
