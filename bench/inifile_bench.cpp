// Times reading a large "plattwart.ini": a section of many keys, the looked-up key the last of them, read
// as the configuration step reads it (the file opened, parsed and one value taken). Windows' profile
// functions read 32 000 keys in well under a second; the target here is the same.
//
//   inifile_bench [keys] [runs]

#include "benchfleet.h"
#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

QByteArray manyKeys(int keys)
{
    QByteArray text("[DB]\r\n");
    for (int key = 0; key < keys - 1; ++key)
        text += "Schluessel" + QByteArray::number(key) + " = Wert " + QByteArray::number(key) + "\r\n";
    return text + "Provider=Provider=SQLite;Data Source=plattwart.db\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    const int keys = argc > 1 ? std::atoi(argv[1]) : 32000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("plattwart.ini"));
    QFile file(path);
    if (keys < 1 || runs < 1 || !file.open(QIODevice::WriteOnly) || file.write(manyKeys(keys)) < 0) {
        std::fprintf(stderr, "usage: inifile_bench [keys] [runs] (and a writable temporary folder)\n");
        return 2;
    }
    file.close();
    QString value;
    const std::clock_t cpuStart = std::clock();
    const double ms = bench::medianMs(runs, [&](int) {
        value = IniFile(path).value(QStringLiteral("db"), QStringLiteral("PROVIDER"), QStringLiteral("*"));
    });
    // On a busy machine the wall-clock time is mostly waiting for a core; the processor time is the work.
    const double cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC / runs;
    if (value != QLatin1String("Provider=SQLite;Data Source=plattwart.db")) {
        std::fprintf(stderr, "inifile_bench: read the wrong value\n");
        return 1;
    }
    std::printf("INI file of %d keys: %.1f ms per read (median of %d), %.1f ms of processor time (mean); "
                "target < 1000 ms\n", keys, ms, runs, cpuMs);
    return 0;
}
