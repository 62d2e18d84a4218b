#include "diskspace.h"
#include "extradisks.h"
#include "spacemeter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

using namespace std::chrono_literals;

namespace {

// The queries run in the meter's child process: async-signal-safe calls only.

SpaceAnswer answersByPathLength(const char *path)
{
    return SpaceAnswer{qint64(std::strlen(path)) * 1000, 250, 0};
}

SpaceAnswer refusesAccess(const char *)
{
    return SpaceAnswer{-1, -1, EACCES};
}

SpaceAnswer endsWithoutAnswer(const char *)
{
    _exit(3);
}

// Waits until a file of that path exists, as a file system that has stopped answering may come back.
SpaceAnswer answersOnceThePathExists(const char *path)
{
    const timespec pause{0, 10'000'000};
    while (access(path, F_OK) != 0)
        nanosleep(&pause, nullptr);
    return SpaceAnswer{100, 40, 0};
}

// The number of open descriptors as the capacity.
SpaceAnswer countsOpenDescriptors(const char *)
{
    qint64 open = 0;
    for (int fd = 0; fd < 4096; ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            ++open;
    }
    return SpaceAnswer{open, 0, 0};
}

} // namespace

class TestSpaceMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesTheAnswer();
    void failedQueryGivesItsReason();
    void hangingQueryIsGivenUpAfterTheDeadline();
    void childHoldsNothingOfTheCaller();
    void countsTheFilesOfATmpfs_data();
    void countsTheFilesOfATmpfs();
};

void TestSpaceMeter::givesTheAnswer()
{
    const SpaceMeter meter(answersByPathLength, 60s);
    // The path's bytes reach the query as they are, UTF-8 or not.
    const DiskSpace space = meter.measure(QByteArray("/mnt/\xFF\xFE"));
    QCOMPARE(space.capacity, 7000);
    QCOMPARE(space.free, 250);
    QVERIFY(space.failure.isEmpty());
    QCOMPARE(meter.measure(QByteArrayLiteral("/mnt/a")).capacity, 6000);
}

void TestSpaceMeter::failedQueryGivesItsReason()
{
    const DiskSpace refused = SpaceMeter(refusesAccess, 60s).measure(QByteArrayLiteral("/mnt/a"));
    QVERIFY(refused.failed());
    QCOMPARE(refused.capacity, -1);
    QCOMPARE(refused.failure, QStringLiteral("ließ sich nicht abfragen: ") + qt_error_string(EACCES));

    const DiskSpace ended = SpaceMeter(endsWithoutAnswer, 60s).measure(QByteArrayLiteral("/mnt/a"));
    QVERIFY(ended.failed());
    QCOMPARE(ended.failure, QStringLiteral("ließ sich nicht abfragen: die Messung endete ohne Antwort"));
}

void TestSpaceMeter::hangingQueryIsGivenUpAfterTheDeadline()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString release = dir.filePath(QStringLiteral("freigabe"));
    const SpaceMeter meter(answersOnceThePathExists, 100ms);

    const DiskSpace space = meter.measure(QFile::encodeName(release));
    QVERIFY(space.failed());
    QCOMPARE(space.failure, QStringLiteral("hat nicht innerhalb von 0,1 Sekunden geantwortet"));

    // A file system that answers again is measured again.
    QFile file(release);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QTRY_COMPARE(meter.measure(QFile::encodeName(release)).capacity, 100);
}

void TestSpaceMeter::childHoldsNothingOfTheCaller()
{
    QTemporaryFile open;
    QVERIFY(open.open());
    const SpaceMeter meter(countsOpenDescriptors, 60s);
    // Its answer's pipe alone: no database, no display, no standard output that a caller waits on.
    QCOMPARE(meter.measure(QByteArrayLiteral("/")).capacity, 1);
}

void TestSpaceMeter::countsTheFilesOfATmpfs_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty") << false;
    QTest::newRow("filled until it refuses a file") << true;
}

// A real tmpfs of 64 files at most (its root one of them): the counts come with the space, and a tmpfs
// filled with empty files has none free while its megabytes are nearly all free.
void TestSpaceMeter::countsTheFilesOfATmpfs()
{
    QFETCH(bool, filled);
    ExtraDisks disks(0);
    if (!disks.isReady() || !disks.addRamDisk(QStringLiteral("spool"), QStringLiteral("size=4m,nr_inodes=64")))
        QSKIP(qPrintable(disks.problem()));
    const QString folder = disks.mountPoint(QStringLiteral("spool"));
    int created = 0;
    while (filled && created < 1000 && QFile(QStringLiteral("%1/datei%2").arg(folder).arg(created)).open(QIODevice::WriteOnly))
        ++created;
    const SpaceMeter meter(querySpace, 60s);
    const DiskSpace space = meter.measure(QFile::encodeName(folder));
    QVERIFY(space.failure.isEmpty());
    QCOMPARE(space.capacity, 4 * 1024 * 1024);
    QVERIFY(space.free > 3 * 1024 * 1024);
    QVERIFY(space.files);
    QCOMPARE(space.files->total, 64);
    QCOMPARE(space.files->free, filled ? 0 : 63);
    if (filled)
        QCOMPARE(created, 63);
}

QTEST_GUILESS_MAIN(TestSpaceMeter)
#include "tst_spacemeter.moc"
