// Times opening the history of one drive on a large SQLite database: the query of 365 days alone, and the
// window "Verlauf" from its creation until it shows 365 days with the forecast, and drawn once.
//
//   history_bench [database file] [runs]
//
// Without an existing file it first builds one from schema/sqlite.sql: 1000 machines × 5 drives × 2000
// days of daily recordings (10 million rows), inserted day by day as recorders would.

#include "benchfleet.h"
#include "benchtiming.h"
#include "database.h"
#include "drivehistory.h"
#include "historywindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int machines = 1000;
constexpr int days = 2000;
const QDate firstDay(2019, 1, 1);
const QDate lastDay = firstDay.addDays(days - 1);

void run(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : sqlite3_errmsg(db));
        std::exit(1);
    }
}

void generate(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // The drive table's trigger is off during the load; the schema script then runs once more, as an
    // upgrade does, and rebuilds the drive table in one statement.
    const QString schema = QString::fromStdString(bench::schemaScript("sqlite.sql"));
    run(db, schema);
    run(db, QStringLiteral("DROP TRIGGER Laufwerksstand_Einfuegen"));
    run(db, QStringLiteral("WITH RECURSIVE m(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM m WHERE n < %1)"
                           " INSERT INTO Server (ID, Server) SELECT n, 'rechner' || n FROM m").arg(machines));
    run(db, QStringLiteral("WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < %1),"
                           " m(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM m WHERE n < %2),"
                           " l(x, k) AS (VALUES ('C', 0), ('D', 1), ('E', 2), ('F', 3), ('G', 4))"
                           " INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei)"
                           " SELECT m.n, date('%3', '+' || d.n || ' days'), '06:00:00', l.x, 500000 + l.k * 100000,"
                           " 400000 - d.n * 150 - (m.n * 37 + d.n * 11) % 500 FROM d, m, l ORDER BY d.n, m.n, l.k")
                .arg(days - 1).arg(machines).arg(firstDay.toString(Qt::ISODate)));
    run(db, schema);
    run(db, QStringLiteral("ANALYZE"));
    sqlite3_close(db);
}

QString machine(int run)
{
    return QStringLiteral("rechner%1").arg(1 + (run * 97) % machines);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("history_bench.db");
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 31;
    if (!QFileInfo::exists(path)) {
        QElapsedTimer timer;
        timer.start();
        generate(path);
        std::printf("generated %s in %.1f s\n", qPrintable(path), double(timer.elapsed()) / 1000.0);
    }

    Database database;
    database.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + QFileInfo(path).absoluteFilePath());
    database.open();
    QueryResult count = database.exec(QStringLiteral("SELECT COUNT(*) FROM Laufwerke"));
    count.next();
    std::printf("%lld rows in Laufwerke\n", count.value(0).toLongLong());

    std::size_t points = 0;
    const double query = bench::medianMs(runs, [&](int run) {
        points = DriveHistory(database, machine(run), QStringLiteral("C")).days(lastDay.addDays(-364), lastDay).size();
    });
    const double window = bench::medianMs(runs, [&](int run) {
        HistoryWindow history(database, machine(run), QStringLiteral("D"), lastDay);
        history.setRange(HistoryWindow::Range::Days365);
    });
    const double drawn = bench::medianMs(runs, [&](int run) {
        HistoryWindow history(database, machine(run), QStringLiteral("E"), lastDay);
        history.setRange(HistoryWindow::Range::Days365);
        history.grab();
    });
    std::printf("history of 365 days (%zu days read), median of %d runs:\n", points, runs);
    std::printf("  query alone:                      %8.2f ms\n", query);
    std::printf("  window opened, 365 days shown:    %8.2f ms\n", window);
    std::printf("  the same, drawn once:             %8.2f ms\n", drawn);
    return 0;
}
