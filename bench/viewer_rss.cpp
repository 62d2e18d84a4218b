// Peak resident memory of the viewer's window showing one day of a fleet: the real window Tfanzeige,
// offscreen, on the fleet's last day (every machine's disks), drawn once; against the same window on a
// day without recordings.
//
//   viewer_rss [--sqlite FOLDER] [--postgresql] MACHINESxDISKSxDAYS
//
// Each figure comes from a process of its own (the peak of a process never falls), started as
//   viewer_rss --window sqlite|postgresql FOLDER FLEET full|empty

#include "tfanzeige.h"
#include "benchfleet.h"
#include "daymodel.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakResidentKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In the child: opens the window on the day, draws it, prints "rows peak-kB".
int showWindow(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const bool postgres = arguments.at(2) == QLatin1String("postgresql");
    const std::optional<Fleet> fleet = Fleet::parse(arguments.at(4));
    if (!fleet)
        return 2;
    QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("plattwart.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    QTextStream(&ini) << "[DB]\nProvider="
                      << (postgres ? bench::postgresString(*fleet) : bench::sqliteString(*fleet, arguments.at(3)))
                      << '\n';
    ini.close();

    Tfanzeige window(ini.fileName());
    window.show();
    const bool full = arguments.at(5) == QLatin1String("full");
    window.datum()->setDate(full ? fleet->lastDay : fleet->firstDay().addDays(-1));
    QApplication::processEvents();
    window.grab();
    std::printf("%d %ld\n", window.model()->rowCount(), peakResidentKb());
    return 0;
}

struct Peak
{
    int rows = -1;
    long kb = 0;
};

Peak measure(const char *engine, const QString &folder, const Fleet &fleet, const char *day)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--window"), QLatin1String(engine), folder, fleet.size(), QLatin1String(day)});
    Peak peak;
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "viewer_rss: the window failed: %s\n", child.readAllStandardError().constData());
        return peak;
    }
    QTextStream(child.readAllStandardOutput()) >> peak.rows >> peak.kb;
    return peak;
}

int report(const char *engine, const QString &folder, const Fleet &fleet)
{
    const Peak full = measure(engine, folder, fleet, "full");
    const Peak empty = measure(engine, folder, fleet, "empty");
    if (full.rows < 0 || empty.rows < 0)
        return 1;
    std::printf("\n%s: viewer window on %s (%lld rows), peak resident memory\n", engine, qPrintable(fleet.size()),
                fleet.rows());
    std::printf("  day of %5d rows  %7.1f MB\n", full.rows, double(full.kb) / 1024.0);
    std::printf("  day without rows  %7.1f MB\n", double(empty.kb) / 1024.0);
    std::printf("  ratio             %7.2fx (the rows add %.1f MB)\n", double(full.kb) / double(empty.kb),
                double(full.kb - empty.kb) / 1024.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 6 && qstrcmp(argv[1], "--window") == 0)
        return showWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const std::optional<BenchOptions> options = BenchOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options || options->fleets.size() != 1) {
        std::fprintf(stderr, "usage: viewer_rss [--sqlite FOLDER] [--postgresql] MACHINESxDISKSxDAYS\n");
        return 2;
    }
    const QString &sqliteFolder = options->sqliteFolder;
    const bool postgres = options->postgres;
    const Fleet &fleet = options->fleets.front();
    int status = 0;
    if (!sqliteFolder.isEmpty())
        status |= report("sqlite", sqliteFolder, fleet);
    if (postgres)
        status |= report("postgresql", QStringLiteral("-"), fleet);
    return status;
}
