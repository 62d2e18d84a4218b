/*
 * Tests the Linux drive platform, which turns mounts into drive letters with types, file systems
 * and space figures. Some tests survey the running machine and check root against `df` and
 * `findmnt`. Others point `LinuxDrivePaths` at mountinfo, pin and letter-memory files written into
 * a temporary folder. `MemoryMachine` wraps such a folder: each `letters()` or `keepLetters()`
 * call builds a fresh platform and calls `refresh()` first, so one run reaches the next only
 * through the files. The tests that mount need `initTestCase` to have entered a private mount
 * namespace, and they skip with its reason when it could not.
 */
#include "drivesurvey.h"
#include "lettermemoryfile.h"
#include "linuxdriveplatform.h"
#include "testfsmount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

// Byte figures from one `df` reading; both stay -1 when the reading failed, which is why callers
// check `size > 0`.
struct DfFigures
{
    qint64 size = -1;
    qint64 avail = -1;

    bool operator==(const DfFigures &other) const { return size == other.size && avail == other.avail; }
};

// `-B1` makes `df` report bytes, and the output is a header line followed by one data line. For
// example, a data line of " 1000  400" gives size 1000 and avail 400. A `df` that fails, exits
// non-zero or prints other than two fields gives the -1 defaults.
DfFigures dfOfRoot()
{
    QProcess df;
    df.start(QStringLiteral("df"), {"-B1", "--output=size,avail", "/"});
    if (!df.waitForFinished() || df.exitCode() != 0)
        return {};
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    // Without a second line, `value(1)` is empty and splits into one empty field, so the size
    // check below rejects it.
    const QList<QByteArray> figures = lines.value(1).simplified().split(' ');
    if (figures.size() != 2)
        return {};
    return DfFigures{figures[0].toLongLong(), figures[1].toLongLong()};
}

// Converts bytes to mebibytes and formats them with `wholeNumberText`, so the expected text is
// built the way the cell is compared. For example, 2,147,483,648 bytes gives 2048.
QString megabytesText(qint64 bytes)
{
    return wholeNumberText(double(bytes) / 1024.0 / 1024.0);
}

// The number that a figure's text shows, whatever its group separators.
qint64 digitsOf(QString text)
{
    // Every non-digit goes, so "1.234" and "1,234" both give 1234; text with no digits gives 0.
    text.removeIf([](QChar c) { return !c.isDigit(); });
    return text.toLongLong();
}

// Opens with `WriteOnly`, which replaces any earlier contents. A failed open records the failure
// through `QVERIFY` and returns from this helper.
void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The survey row of the drive mounted there; 0 when it is not listed.
int surveyRowOf(const LinuxDrivePlatform &platform, const SurveyTable &table, const QByteArray &mountPoint)
{
    // Matches on the raw mount point bytes, so a mount point that is not UTF-8 still matches. Then
    // it looks for the row whose Letter cell is that letter plus a colon; for example, 'F' looks
    // for "F:". The scan starts at row 1, which lets 0 mean "not listed".
    for (const MountedDrive &drive : platform.driveMap().drives()) {
        if (drive.mount.mountPointBytes != mountPoint)
            continue;
        for (int row = 1; row < table.rowCount(); ++row) {
            if (table.cell(row, SurveyTable::Letter) == drive.letter + QLatin1Char(':'))
                return row;
        }
    }
    return 0;
}

} // namespace

class TestLinuxDrivePlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rootIsFixedDiskC();
    void rootFiguresMatchDf();
    void pinFileBesideTheProgram();
    void mountPointThatIsNoUtf8IsMeasured();
    void hungMountIsGivenUp();
    void onlyKeepLettersWritesTheMemory();
    void damagedMemoryIsMadeAnew();
    void concurrentRunsKeepEveryLetter_data();
    void concurrentRunsKeepEveryLetter();

private:
    // Empty once the private mount namespace was entered; otherwise it holds the reason, which the
    // mounting tests use as their skip message.
    QString m_cannotMount;
};

void TestLinuxDrivePlatform::initTestCase()
{
    // Runs once, before any test slot.
    m_cannotMount = TestFsMount::enterPrivateMountNamespace();
}

void TestLinuxDrivePlatform::rootIsFixedDiskC()
{
    LinuxDrivePlatform platform;
    // `refresh()` reads the mounts before `driveType` and `driveMap` are asked below.
    platform.refresh();
    QCOMPARE(platform.driveType(QLatin1Char('C')), int(DriveType::Fixed));
    QCOMPARE(platform.driveMap().drive(QLatin1Char('C'))->mount.mountPoint, QStringLiteral("/"));

    QProcess findmnt;
    // `-n` drops the header and `-o FSTYPE` prints only the type of `/`, so the trimmed output
    // must equal the platform's file system name.
    findmnt.start(QStringLiteral("findmnt"), {"-n", "-o", "FSTYPE", "/"});
    QVERIFY(findmnt.waitForFinished());
    QCOMPARE(platform.volumeData(QLatin1Char('C')).fileSystem,
             QString::fromUtf8(findmnt.readAllStandardOutput().trimmed()));
}

void TestLinuxDrivePlatform::rootFiguresMatchDf()
{
    LinuxDrivePlatform platform;
    // Free space moves while others write: the survey's figure must lie between the df readings taken
    // before and after it. Another process may write and delete a file between the readings, so that both
    // miss what the survey saw: the triple is then taken again, and a figure that is wrong (not the space
    // that df shows) fails every attempt. Where the space moved too far to tell rounding from movement,
    // the attempt does not count.
    QString mismatch = QStringLiteral("the free space of / kept moving by more than 64 MB during a survey");
    // Up to 20 before/survey/after triples; a figure that is consistently wrong fails every one of
    // them.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const DfFigures before = dfOfRoot();
        QVERIFY(before.size > 0);
        const SurveyTable table = FillDriveGrid(platform, SurveyOptions{}).table;
        const DfFigures after = dfOfRoot();
        // The attempt is discarded when the total size changed or free space moved by more than 64
        // MiB (67,108,864 bytes) between the two readings.
        if (after.size != before.size || std::llabs(after.avail - before.avail) > 64 * 1024 * 1024)
            continue;
        QCOMPARE(table.cell(1, SurveyTable::Letter), QStringLiteral("C:"));
        QCOMPARE(table.cell(1, SurveyTable::Type), QStringLiteral("lokale Festplatte"));
        // Capacity must match exactly, as the size did not change during the attempt.
        QCOMPARE(table.cell(1, SurveyTable::Capacity), megabytesText(before.size));
        // Both bounds go through the same text conversion as the cell, so rounding applies to all
        // three. For example, avail readings of 10,485,760,000 and 10,490,000,000 bytes give 10000
        // and 10004, and a cell showing 10002 passes.
        const qint64 low = digitsOf(megabytesText(std::min(before.avail, after.avail)));
        const qint64 high = digitsOf(megabytesText(std::max(before.avail, after.avail)));
        const qint64 free = digitsOf(table.cell(1, SurveyTable::Free));
        if (low <= free && free <= high)
            return;
        // Only the last mismatch is kept; it becomes the failure message if no attempt passes.
        mismatch = QStringLiteral("%1 MB free, df said %2 to %3").arg(free).arg(low).arg(high);
    }
    QFAIL(qPrintable(mismatch));
}

// The pin file pins D to a mount point that is not in the mount table and E to /srv/daten, with
// spaces around "=" and CRLF line ends. The test expects D to report `NoRootDirectory`, and the
// unpinned /srv/archiv to get F.
void TestLinuxDrivePlatform::pinFileBesideTheProgram()
{
    QTemporaryDir dir;
    LinuxDrivePaths paths;
    paths.mountInfo = dir.filePath(QStringLiteral("mountinfo"));
    paths.sysfsRoot = dir.filePath(QStringLiteral("sys"));
    paths.diskLinks = dir.filePath(QStringLiteral("disk"));
    paths.pinFile = dir.filePath(QStringLiteral("laufwerke.ini"));
    // Each line follows the mountinfo layout: ID, parent ID, major:minor, root, mount point,
    // options, "-" separator, file system type, source and super options.
    writeFile(paths.mountInfo, "25 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                               "26 25 8:3 / /srv/archiv rw - ext4 /dev/sda3 rw\n"
                               "27 25 8:17 / /srv/daten rw - xfs /dev/sdb1 rw\n");
    writeFile(paths.pinFile, "[Laufwerke]\r\nD=/srv/fehlt\r\nE = /srv/daten\r\n");

    LinuxDrivePlatform platform(paths);
    platform.refresh();
    QCOMPARE(platform.driveType(QLatin1Char('D')), int(DriveType::NoRootDirectory));
    QCOMPARE(platform.driveType(QLatin1Char('E')), int(DriveType::Fixed));
    QCOMPARE(platform.driveMap().drive(QLatin1Char('E'))->mount.mountPoint, QStringLiteral("/srv/daten"));
    QCOMPARE(platform.volumeData(QLatin1Char('E')).fileSystem, QStringLiteral("xfs"));
    QCOMPARE(platform.driveMap().drive(QLatin1Char('F'))->mount.mountPoint, QStringLiteral("/srv/archiv"));
    // The fixture's mount points do not exist here: the space query fails.
    QVERIFY(platform.diskSpace(QLatin1Char('F')).failed());
    // Y has no drive at all, and its space query still reports a failure.
    QVERIFY(platform.diskSpace(QLatin1Char('Y')).failed());
}

namespace {

// Returns an empty array when the file cannot be opened, so comparing against a missing file
// compares against empty contents.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A machine whose mount table and letter memory lie in a temporary folder.
struct MemoryMachine
{
    // Every path lies inside the temporary folder; `pinFile` keeps the value that
    // `LinuxDrivePaths` gives it.
    MemoryMachine()
    {
        paths.mountInfo = dir.filePath(QStringLiteral("mountinfo"));
        paths.sysfsRoot = dir.filePath(QStringLiteral("sys"));
        paths.diskLinks = dir.filePath(QStringLiteral("disk"));
        paths.letterMemory = dir.filePath(QStringLiteral("laufwerke.state"));
    }

    // Gives one "letter mountpoint" line per drive, in `driveMap` order, from a fresh survey.
    QStringList letters() const
    {
        LinuxDrivePlatform platform(paths);
        platform.refresh();
        QStringList lines;
        for (const MountedDrive &drive : platform.driveMap().drives())
            lines.append(QStringLiteral("%1 %2").arg(drive.letter).arg(drive.mount.mountPoint));
        return lines;
    }

    // Surveys afresh, then records the letters in the memory file.
    void keepLetters() const
    {
        LinuxDrivePlatform platform(paths);
        platform.refresh();
        platform.keepLetters();
    }

    QTemporaryDir dir;
    LinuxDrivePaths paths;
};

// `twoDisks` is root plus /srv/archiv and /srv/daten. `newDiskFirst` adds /aaa, which sorts before
// both by name; the tests expect it to get F rather than take D or E.
const QByteArray twoDisks("25 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                          "26 25 8:3 / /srv/archiv rw - ext4 /dev/sda3 rw\n"
                          "27 25 8:17 / /srv/daten rw - xfs /dev/sdb1 rw\n");
const QByteArray newDiskFirst("28 25 8:33 / /aaa rw - ext4 /dev/sdc1 rw\n");

} // namespace

// The window surveys with the memory and never writes it; it shows a new disk with the letter that the next
// recording run gives it.
void TestLinuxDrivePlatform::onlyKeepLettersWritesTheMemory()
{
    MemoryMachine machine;
    writeFile(machine.paths.mountInfo, twoDisks);
    QCOMPARE(machine.letters(), (QStringList{"C /", "D /srv/archiv", "E /srv/daten"}));
    // Surveying alone leaves no memory file behind.
    QVERIFY(!QFile::exists(machine.paths.letterMemory));

    machine.keepLetters();
    const QByteArray kept = readFile(machine.paths.letterMemory);
    // Only D and E are stored; C, the root, is not among the remembered letters.
    QCOMPARE(LetterMemoryFile(machine.paths.letterMemory).read().memory.letters().keys(),
             (QList<QChar>{QLatin1Char('D'), QLatin1Char('E')}));
    writeFile(machine.paths.mountInfo, twoDisks + newDiskFirst);
    const QStringList shown = machine.letters();
    QCOMPARE(shown, (QStringList{"C /", "D /srv/archiv", "E /srv/daten", "F /aaa"}));
    // A survey that finds a new disk leaves the memory's bytes untouched.
    QCOMPARE(readFile(machine.paths.letterMemory), kept);

    machine.keepLetters();
    // Once recorded, /aaa keeps F at the next survey.
    QCOMPARE(machine.letters(), shown);
}

void TestLinuxDrivePlatform::damagedMemoryIsMadeAnew()
{
    MemoryMachine machine;
    writeFile(machine.paths.mountInfo, twoDisks);
    // Puts a damaged memory file in place before any survey.
    writeFile(machine.paths.letterMemory, QByteArray("\\0\\0 kaputt\n\xff\xfe", 14));
    // The damaged memory does not disturb the letters shown.
    QCOMPARE(machine.letters(), (QStringList{"C /", "D /srv/archiv", "E /srv/daten"}));

    machine.keepLetters();
    const LetterMemoryFile::Reading reading = LetterMemoryFile(machine.paths.letterMemory).read();
    // After `keepLetters` the file reads without a problem, so the damaged contents were replaced.
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.memory.letters().keys(), (QList<QChar>{QLatin1Char('D'), QLatin1Char('E')}));
    // Writing stamps each remembered letter with today's date as its `lastSeen`.
    QCOMPARE(reading.memory.letters().value(QLatin1Char('E')).lastSeen, QDate::currentDate());
}

void TestLinuxDrivePlatform::concurrentRunsKeepEveryLetter_data()
{
    QTest::addColumn<QByteArray>("first");   // the mount table of the run that writes first
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("remembered");       // the letters in the memory after both wrote
    QTest::addColumn<QStringList>("firstAfter");   // the letters each sees at its next survey
    QTest::addColumn<QStringList>("secondAfter");
    // Root and /srv/archiv only, without /srv/daten.
    const QByteArray onlyArchive("25 1 8:2 / / rw - ext4 /dev/sda2 rw\n26 25 8:3 / /srv/archiv rw - ext4 /dev/sda3 rw\n");
    const QByteArray newDiskLast("29 25 8:49 / /zzz rw - ext4 /dev/sdd1 rw\n");
    // E stays remembered although the second run no longer sees /srv/daten.
    QTest::newRow("the second sees fewer mounts")
        << twoDisks + newDiskFirst << onlyArchive << "DEF"
        << QStringList{"C /", "D /srv/archiv", "E /srv/daten", "F /aaa"} << QStringList{"C /", "D /srv/archiv"};
    // The first run records /aaa as F. The test expects the memory to hold only D, E and F after
    // both runs wrote, and the second run's next survey to show /zzz as G.
    QTest::newRow("both find a new disk: the one written first keeps the letter")
        << twoDisks + newDiskFirst << twoDisks + newDiskLast << "DEF"
        << QStringList{"C /", "D /srv/archiv", "E /srv/daten", "F /aaa"}
        << QStringList{"C /", "D /srv/archiv", "E /srv/daten", "G /zzz"};
}

// Two recording runs at once that see different mounts (two mount namespaces) and share the memory: both
// survey before either writes.
void TestLinuxDrivePlatform::concurrentRunsKeepEveryLetter()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, remembered);
    QFETCH(QStringList, firstAfter);
    QFETCH(QStringList, secondAfter);
    MemoryMachine firstMachine;
    // Records D and E first, so both runs start from the same memory.
    writeFile(firstMachine.paths.mountInfo, twoDisks);
    firstMachine.keepLetters();
    MemoryMachine secondMachine;
    // The second machine reads and writes the first one's memory file, while each keeps its own
    // mount table.
    secondMachine.paths.letterMemory = firstMachine.paths.letterMemory;

    writeFile(firstMachine.paths.mountInfo, first);
    writeFile(secondMachine.paths.mountInfo, second);
    LinuxDrivePlatform firstRun(firstMachine.paths);
    LinuxDrivePlatform secondRun(secondMachine.paths);
    // Both runs survey before either one writes, so neither survey sees what the other records.
    firstRun.refresh();
    secondRun.refresh();
    firstRun.keepLetters();
    secondRun.keepLetters();

    QString kept;
    // The letters are concatenated in key order; for example, D, E and F give "DEF".
    for (const QChar letter : LetterMemoryFile(firstMachine.paths.letterMemory).read().memory.letters().keys())
        kept += letter;
    QCOMPARE(kept, remembered);
    QCOMPARE(firstMachine.letters(), firstAfter);
    QCOMPARE(secondMachine.letters(), secondAfter);
    // A further recording by the second machine must not change what the first sees.
    secondMachine.keepLetters();
    QCOMPARE(firstMachine.letters(), firstAfter);
}

void TestLinuxDrivePlatform::mountPointThatIsNoUtf8IsMeasured()
{
    // Mounting needs the private mount namespace from `initTestCase`.
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    QTemporaryDir folder;
    // The last path component contains a space, a backslash and bytes that do not form UTF-8.
    const QByteArray mountPoint = QFile::encodeName(folder.path()) + "/Platte \xFF\xFE\\ \xC3";
    // A test file system that answers space queries; the test expects it to show 100 capacity and
    // 25 free.
    TestFsMount mount(mountPoint, TestFsMount::Space::Answers);
    if (!mount.problem().isEmpty())
        QSKIP(qPrintable(mount.problem()));

    LinuxDrivePlatform platform;
    const SurveyResult survey = FillDriveGrid(platform, SurveyOptions{});
    // The row is found by the raw bytes, since the mount point has no exact `QString` form.
    const int row = surveyRowOf(platform, survey.table, mountPoint);
    QVERIFY(row > 0);
    QCOMPARE(survey.table.cell(row, SurveyTable::Type), QStringLiteral("lokale Festplatte"));
    QCOMPARE(survey.table.cell(row, SurveyTable::Capacity), QStringLiteral("100"));
    QCOMPARE(survey.table.cell(row, SurveyTable::Free), QStringLiteral("25"));
    QCOMPARE(survey.table.cell(row, SurveyTable::FreePercent), QStringLiteral("25 %"));
    // No drive is reported as unmeasured.
    QCOMPARE(survey.unmeasured, QStringList());
}

void TestLinuxDrivePlatform::hungMountIsGivenUp()
{
    if (!m_cannotMount.isEmpty())
        QSKIP(qPrintable(m_cannotMount));
    QTemporaryDir folder;
    const QByteArray mountPoint = QFile::encodeName(folder.path()) + "/haengt";
    // This mount's space query never returns.
    TestFsMount mount(mountPoint, TestFsMount::Space::Hangs);
    if (!mount.problem().isEmpty())
        QSKIP(qPrintable(mount.problem()));

    LinuxDrivePlatform platform;
    QElapsedTimer timer;
    timer.start();
    const SurveyResult survey = FillDriveGrid(platform, SurveyOptions{});
    // The duration is logged only, not checked.
    qInfo("survey with a hung mount: %lld ms", timer.elapsed());
    const int row = surveyRowOf(platform, survey.table, mountPoint);
    QVERIFY(row > 0);
    const QString letter = survey.table.cell(row, SurveyTable::Letter);
    QCOMPARE(survey.table.cell(row, SurveyTable::Capacity), QString());
    QCOMPARE(survey.table.cell(row, SurveyTable::Free), QString());
    // The mount point is converted with `fromUtf8` for the message, the same way the expected text
    // is built here.
    const QString hung = QStringLiteral("Laufwerk %1 wurde nicht gemessen: „%2“ ").arg(letter, QString::fromUtf8(mountPoint));
    // The first survey gives up after the 3-second deadline.
    QCOMPARE(survey.unmeasured, QStringList{hung + QStringLiteral("hat nicht innerhalb von 3 Sekunden geantwortet.")});
    // The other drives are measured as before.
    QCOMPARE(survey.table.cell(1, SurveyTable::Letter), QStringLiteral("C:"));
    QVERIFY(!survey.table.cell(1, SurveyTable::Capacity).isEmpty());

    // Its measurement is stuck in the kernel: the next survey does not wait for it again.
    const SurveyResult again = FillDriveGrid(platform, SurveyOptions{});
    // The second survey reports the earlier query as still pending instead of waiting again.
    QCOMPARE(again.unmeasured, QStringList{hung + QStringLiteral("hat auf eine frühere Abfrage noch nicht geantwortet.")});
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestLinuxDrivePlatform)
#include "tst_linuxdriveplatform.moc"
