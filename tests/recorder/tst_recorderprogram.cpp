#include "connectionstring.h"
#include "extradisks.h"
#include "lettermemoryfile.h"
#include "linuxdriveplatform.h"
#include "pgbouncer.h"
#include "recordingfixture.h"
#include "testfsmount.h"
#include "tools.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include <signal.h>
#include <sys/statvfs.h>

#include <cmath>
#include <memory>
#include <tuple>

// The built plattwart, copied into a folder with its "plattwart.ini" and run as a user or cron would.
class TestRecorderProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordsTheFixedDisks_data();
    void recordsTheFixedDisks();
    void firstArgument_data();
    void firstArgument();
    void brokenConfiguration_data();
    void brokenConfiguration();
    void passwordIsNeverShown();
    void wrongPinLinesAreNamed();
    void failingDatabaseStoresNothing_data() { TestDatabase::addEngineRows(); }
    void failingDatabaseStoresNothing();
    void hostName_data();
    void hostName();
    void fullDisk_data();
    void fullDisk();
    void lockHeldByAnotherSession_data();
    void lockHeldByAnotherSession();
    void serverStopsAnswering();
    void twentyRecordersAtOnce_data() { TestDatabase::addEngineRows(); }
    void twentyRecordersAtOnce();
    void recordersAtOnceThroughPooler_data() { PgBouncer::addModeRows(); }
    void recordersAtOnceThroughPooler();
    void withDisplayBatchRecordsAndEnds();
    void withDisplayGuiOpensTheWindow();
    void hungDriveEndsTheRunWithItsName_data();
    void hungDriveEndsTheRunWithItsName();
    void windowEndsWithAHungDrive();
    void measuresAMountPointThatIsNoUtf8();
    void linksNoWidgetOrGuiLibrary();
    void lettersStayWithTheirDisks();

private:
    QString m_cannotMount;
};

namespace {

struct Finished
{
    int exitCode = -1;
    QString errorOutput;
};

// Where no display exists: no DISPLAY, no Wayland, no platform chosen.
QProcessEnvironment headless()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = headless();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// A folder that holds a copy of the program.
class ProgramFolder
{
public:
    // With an empty letter memory beside the program, as after a first run on a machine without drives
    // but C:, so that a first run does not report the memory as missing.
    ProgramFolder()
    {
        m_program = m_folder.filePath(QStringLiteral("plattwart"));
        m_ready = QFile::copy(QStringLiteral(PLATTWART_PROGRAM), m_program);
        QFile memory(letterMemory());
        m_ready = m_ready && memory.open(QIODevice::WriteOnly) && memory.write("# Noch keine Buchstaben\n") > 0;
    }

    bool isReady() const { return m_ready; }
    QString path() const { return m_folder.path(); }
    QString program() const { return m_program; }
    QString letterMemory() const { return m_folder.filePath(QStringLiteral("laufwerke.state")); }

    void writeIni(const QByteArray &content) const
    {
        QFile file(m_folder.filePath(QStringLiteral("plattwart.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &environment = headless()) const
    {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(m_program, arguments);
    }

    // Runs the program in a UTS namespace of its own whose host name is hostName.
    Finished runAs(const QByteArray &hostName) const
    {
        QProcess process;
        process.setProcessEnvironment(headless());
        process.start(QStringLiteral("unshare"),
                      {QStringLiteral("--uts"), QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("printf '%s\\n' \"$1\" > /proc/sys/kernel/hostname && exec \"$2\""),
                       QStringLiteral("sh"), QString::fromUtf8(hostName), m_program});
        return finish(process);
    }

    Finished run(const QStringList &arguments = {}, const QProcessEnvironment &environment = headless()) const
    {
        QProcess process;
        start(process, arguments, environment);
        return finish(process);
    }

    static Finished finish(QProcess &process)
    {
        Finished result;
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            result.errorOutput = QStringLiteral("did not end normally: ") + process.errorString();
            return result;
        }
        result.exitCode = process.exitCode();
        result.errorOutput = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    QTemporaryDir m_folder;
    QString m_program;
    bool m_ready = false;
};

#define PROGRAM_FOLDER(folder)                                                     \
    ProgramFolder folder;                                                          \
    QVERIFY(folder.isReady())

#define FIXTURE(fixture)                                                           \
    QFETCH(Database::Engine, engine);                                              \
    TestDatabase fixture(engine);                                                  \
    PLATTWART_REQUIRE_TEST_DATABASE(fixture)

// A fixed disk as statvfs measures its mount point, in MB as the survey rounds them.
struct DiskFigures
{
    QString letter;
    QString mountPoint;
    qint64 capacity = 0;
    qint64 free = 0;
};

qint64 roundedMb(double bytes)
{
    return std::llround(bytes / 1024.0 / 1024.0);
}

QList<DiskFigures> fixedDisks()
{
    LinuxDrivePlatform platform;
    platform.refresh();
    QList<DiskFigures> disks;
    for (const MountedDrive &drive : platform.driveMap().drives()) {
        if (drive.type != DriveType::Fixed)
            continue;
        DiskFigures disk{drive.letter, drive.mount.mountPoint};
        struct statvfs figures {};
        if (::statvfs(QFile::encodeName(disk.mountPoint).constData(), &figures) == 0) {
            disk.capacity = roundedMb(double(figures.f_blocks) * double(figures.f_frsize));
            disk.free = roundedMb(double(figures.f_bavail) * double(figures.f_frsize));
        }
        disks << disk;
    }
    return disks;
}

QString mbText(qint64 mb)
{
    return mb == 0 ? QString() : QString::number(mb);
}

// Free space moves while others write and delete files, even back and forth within a run, so Frei may
// lie a little outside the readings before and after it; a wrong unit or block size is off by far more.
constexpr qint64 freeSlackMb = 64;

// Checks one run's rows (Laufwerk|Kapazitaet|Frei) against the disks measured before and after it.
bool rowsMatchDisks(const QStringList &rows, const QList<DiskFigures> &before, const QList<DiskFigures> &after,
                    QString &problem)
{
    if (rows.size() != before.size() || before.size() != after.size()) {
        problem = QStringLiteral("%1 rows for %2 fixed disks").arg(rows.size()).arg(before.size());
        return false;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char('|'));
        const qint64 low = qMin(before[i].free, after[i].free) - freeSlackMb;
        const qint64 high = qMax(before[i].free, after[i].free) + freeSlackMb;
        const bool freeOk = cells.value(2).isEmpty() ? low <= 0 : (cells[2].toLongLong() >= low && cells[2].toLongLong() <= high);
        if (cells.value(0) != before[i].letter || cells.value(1) != mbText(before[i].capacity) || !freeOk) {
            problem = QStringLiteral("row %1 for %2 (%3, %4 MB, %5 MB free)")
                          .arg(rows[i], before[i].letter, before[i].mountPoint).arg(before[i].capacity).arg(before[i].free);
            return false;
        }
    }
    return true;
}

QStringList driveFigures(const TestDatabase &fixture, const QString &where = QString())
{
    return cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet, Frei FROM Laufwerke %1 ORDER BY Laufwerk").arg(where));
}

QString machineName()
{
    return tools::ComputerNameText().left(50);
}

// The engine's own order of insertion: SQLite's rowid, a column that the test adds on PostgreSQL
// (the recorder names the columns it fills).
QString insertionOrder(const TestDatabase &fixture)
{
    if (fixture.engine() == Database::Engine::SQLite)
        return QStringLiteral("rowid");
    QString output;
    if (!fixture.runCli(QStringLiteral("ALTER TABLE Laufwerke ADD COLUMN Nr bigint GENERATED ALWAYS AS IDENTITY"), output))
        qWarning("%s", qPrintable(output));
    return QStringLiteral("Nr");
}

// The letters that the memory beside the program holds, by the file systems' identities.
QHash<QString, QChar> rememberedLetters(const ProgramFolder &folder)
{
    QHash<QString, QChar> letters;
    const LetterMemoryFile::Reading reading = LetterMemoryFile(folder.letterMemory()).read();
    for (auto entry = reading.memory.letters().begin(); entry != reading.memory.letters().end(); ++entry)
        letters.insert(entry->identity, entry.key());
    return letters;
}

// The fixed disks as the program will list them; none of them is measured.
qsizetype fixedDiskCount()
{
    LinuxDrivePlatform platform;
    platform.refresh();
    const QList<MountedDrive> &drives = platform.driveMap().drives();
    return std::count_if(drives.begin(), drives.end(), [](const MountedDrive &drive) { return drive.type == DriveType::Fixed; });
}

#define REQUIRE_MOUNTING()                                                         \
    if (!m_cannotMount.isEmpty())                                                  \
    QSKIP(qPrintable(m_cannotMount))

} // namespace

void TestRecorderProgram::initTestCase()
{
    // The tests' own mounts stay in a mount table of this process and the programs it starts.
    m_cannotMount = TestFsMount::enterPrivateMountNamespace();
}

void TestRecorderProgram::recordsTheFixedDisks_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<int>("extraDisks");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        const QByteArray name = TestDatabase::engineName(engine);
        QTest::newRow(QByteArray(name + " this machine's disks").constData()) << engine << 0;
        QTest::newRow(QByteArray(name + " with three disks more").constData()) << engine << 3;
    }
}

void TestRecorderProgram::recordsTheFixedDisks()
{
    FIXTURE(fixture);
    QFETCH(int, extraDisks);
    const ExtraDisks disks(extraDisks);
    if (extraDisks > 0)
        PLATTWART_REQUIRE_EXTRA_DISKS(disks);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    const QString order = insertionOrder(fixture);
    QVERIFY(fixedDisks().size() > extraDisks);

    for (int run = 1; run <= 2; ++run) {
        const QList<DiskFigures> before = fixedDisks();
        const Finished finished = folder.run();
        const QList<DiskFigures> after = fixedDisks();
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
        // One Server row for both runs, and both sets of rows under its ID.
        QCOMPARE(serverRows(fixture), QStringList{QStringLiteral("1|") + machineName()});
        QCOMPARE(cliRows(fixture, QStringLiteral("SELECT DISTINCT ServerID FROM Laufwerke")), QStringList{QStringLiteral("1")});
        QCOMPARE(cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerke")).value(0),
                 QString::number(run * before.size()));
        // Both runs may fall into one second: the latest run's rows are the last ones inserted.
        const QStringList rows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet, Frei FROM "
                                                                 "(SELECT * FROM Laufwerke ORDER BY %1 DESC LIMIT %2) AS latest "
                                                                 "ORDER BY Laufwerk").arg(order).arg(before.size()));
        QString problem;
        QVERIFY2(rowsMatchDisks(rows, before, after, problem), qPrintable(problem));
    }
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT count(DISTINCT Datum) FROM Laufwerke WHERE Datum = CURRENT_DATE")).value(0),
             QStringLiteral("1"));
}

void TestRecorderProgram::firstArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("records");
    QTest::newRow("none") << QStringList() << true;
    QTest::newRow("/GUI counts not") << QStringList{"/GUI"} << true;
    QTest::newRow("-gui counts not") << QStringList{"-gui"} << true;
    QTest::newRow("only the first counts") << QStringList{"/GUI", "/gui"} << true;
    QTest::newRow("/gui") << QStringList{"/gui"} << false;
    QTest::newRow("/gui with more") << QStringList{"/gui", "weiter"} << false;
}

void TestRecorderProgram::firstArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, records);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());

    const Finished finished = folder.run(arguments);
    if (records) {
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
        QCOMPARE(serverRows(fixture).size(), 1);
        QCOMPARE(driveFigures(fixture).size(), fixedDisks().size());
    } else {
        // The window needs a display: one line on standard error, and nothing is written.
        QCOMPARE(finished.exitCode, 1);
        QCOMPARE(finished.errorOutput.count(QLatin1Char('\n')), 1);
        QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: Keine Anzeige")), qPrintable(finished.errorOutput));
        QCOMPARE(serverRows(fixture), QStringList());
        QCOMPARE(driveFigures(fixture), QStringList());
    }
}

void TestRecorderProgram::brokenConfiguration_data()
{
    QTest::addColumn<QByteArray>("ini");        // null: no file
    QTest::addColumn<bool>("noProvider");
    QTest::addColumn<QString>("detail");
    QTest::newRow("no file") << QByteArray() << true << "";
    QTest::newRow("no section DB") << QByteArray("[Datenbank]\nProvider=Provider=SQLite;Data Source=x.db\n") << true << "";
    QTest::newRow("explicit star") << QByteArray("[DB]\nProvider=*\n") << true << "";
    QTest::newRow("empty value") << QByteArray("[DB]\nProvider=\n") << false << "";
    QTest::newRow("Jet provider") << QByteArray("[DB]\nProvider=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\p.mdb\n")
                                  << false << "Microsoft.Jet.OLEDB.4.0";
    QTest::newRow("missing database file") << QByteArray("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n")
                                           << false << "fehlt.db";
    QTest::newRow("provider written once") << QByteArray("[DB]\nProvider=SQLite;Data Source=plattwart.db\n")
                                           << false << "lautet die Zeile „Provider=Provider=SQLite;…“";
    QTest::newRow("provider alone") << QByteArray("[DB]\nProvider=postgresql\n")
                                    << false << "lautet die Zeile „Provider=Provider=postgresql;…“";
    QTest::newRow("not a database") << QByteArray("[DB]\nProvider=Provider=SQLite;Data Source=plattwart.ini\n")
                                    << false << "SQLite";
}

void TestRecorderProgram::brokenConfiguration()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, noProvider);
    QFETCH(QString, detail);
    PROGRAM_FOLDER(folder);
    if (!ini.isNull())
        folder.writeIni(ini);

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    const QStringList lines = finished.errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), noProvider ? 2 : 1);
    if (noProvider)
        QCOMPARE(lines.first(), QStringLiteral("Kein Provider"));
    QVERIFY2(lines.last().startsWith(QLatin1String("plattwart: Die Verbindung zur Datenbank konnte nicht hergestellt werden")),
             qPrintable(lines.last()));
    QVERIFY2(lines.last().contains(detail), qPrintable(lines.last()));
    // Nothing was created beside the program, its letter memory and its INI.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), ini.isNull() ? 2 : 3);
}

void TestRecorderProgram::passwordIsNeverShown()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    ConnectionString settings = ConnectionString::parse(fixture.connectionString());
    const QString password = QStringLiteral("Geheim%1").arg(QRandomGenerator::global()->generate64(), 0, 16);
    settings.setValue(QStringLiteral("Password"), password);
    folder.writeIni("[DB]\nProvider=" + settings.toString().toUtf8() + '\n');

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: Die Verbindung zur Datenbank")),
             qPrintable(finished.errorOutput));
    QVERIFY2(!finished.errorOutput.contains(password), qPrintable(finished.errorOutput));
}

void TestRecorderProgram::wrongPinLinesAreNamed()
{
    const ExtraDisks disks(1, 1);
    PLATTWART_REQUIRE_EXTRA_DISKS(disks);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    const QString fixedDisk = disks.mountPoints().value(0);
    const QString ramDisk = disks.mountPoints().value(1);
    const QString nowhere = folder.path() + QStringLiteral("/nirgends");
    QFile pins(QDir(folder.path()).filePath(QStringLiteral("laufwerke.ini")));
    QVERIFY(pins.open(QIODevice::WriteOnly));
    pins.write(QStringLiteral("[Laufwerke]\nD:=%1\nC=/boot\nX=%2\nY=%3\nW=%1\n").arg(fixedDisk, nowhere, ramDisk).toUtf8());
    pins.close();

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 0);
    const QStringList lines = finished.errorOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList named = {QStringLiteral("„D:=%1“").arg(fixedDisk), QStringLiteral("„C=/boot“"),
                               QStringLiteral("„X=%1“").arg(nowhere), QStringLiteral("„Y=%1“").arg(ramDisk)};
    QCOMPARE(lines.size(), named.size());
    for (int i = 0; i < named.size(); ++i) {
        QVERIFY2(lines[i].startsWith(QStringLiteral("plattwart: „laufwerke.ini“: ")), qPrintable(lines[i]));
        QVERIFY2(lines[i].contains(named[i]), qPrintable(lines[i]));
    }
    QVERIFY2(lines[3].contains(QStringLiteral("RAM-Disk")), qPrintable(lines[3]));
    // The right line is followed: the extra disk is recorded as W.
    QVERIFY(driveFigures(fixture, QStringLiteral("WHERE Laufwerk = 'W'")).size() == 1);
}

void TestRecorderProgram::failingDatabaseStoresNothing()
{
    FIXTURE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    const QString failDriveRows = engine == Database::Engine::SQLite
        ? QStringLiteral("CREATE TRIGGER voll BEFORE INSERT ON Laufwerke BEGIN SELECT RAISE(ABORT, 'Platte voll'); END;")
        : QStringLiteral("CREATE FUNCTION voll() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "RAISE EXCEPTION 'Platte voll'; END $$; "
                         "CREATE TRIGGER voll BEFORE INSERT ON Laufwerke FOR EACH ROW EXECUTE FUNCTION voll();");
    QString output;
    QVERIFY2(fixture.runCli(failDriveRows, output), qPrintable(output));

    const Finished finished = folder.run();
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QStringLiteral("plattwart: Die Zeile konnte nicht in die Tabelle „Laufwerke“")),
             qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QLatin1String("Platte voll")), qPrintable(finished.errorOutput));
    // The run's Server row goes with its drive rows.
    QCOMPARE(serverRows(fixture), QStringList());
    QCOMPARE(driveFigures(fixture), QStringList());
}

void TestRecorderProgram::hostName_data()
{
    QTest::addColumn<QByteArrayList>("names");      // one run for each, in order
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("errorOutput");       // of the last run
    const QByteArray fortyNine(49, 'a');
    // U+1F5A5 is one character of two UTF-16 units; as the 50th character it fits, a cut never halves it.
    const QByteArray computer = "\xF0\x9F\x96\xA5";
    QTest::newRow("short name as it is") << QByteArrayList{"prüfstand-01"} << QStringList{"1|prüfstand-01"} << 0 << "";
    QTest::newRow("cut at a character") << QByteArrayList{fortyNine + computer + "bc"}
                                        << QStringList{QStringLiteral("1|") + QString::fromUtf8(fortyNine + computer)} << 0
                                        << QStringLiteral("plattwart: Der Rechnername „%1“ ist länger als 50 Zeichen; "
                                                          "aufgezeichnet wird unter „%2“.\n")
                                               .arg(QString::fromUtf8(fortyNine + computer + "bc"),
                                                    QString::fromUtf8(fortyNine + computer));
    QTest::newRow("names alike share a row") << QByteArrayList{fortyNine + "x-eins", fortyNine + "x-zwei"}
                                             << QStringList{QStringLiteral("1|") + QString::fromUtf8(fortyNine + "x")} << 0
                                             << QStringLiteral("plattwart: Der Rechnername „%1“ ist länger als 50 Zeichen; "
                                                               "aufgezeichnet wird unter „%2“.\n")
                                                    .arg(QString::fromUtf8(fortyNine + "x-zwei"),
                                                         QString::fromUtf8(fortyNine + "x"));
    QTest::newRow("empty name") << QByteArrayList{""} << QStringList() << 1
                                << "plattwart: Der Rechner hat keinen Namen, unter dem seine Laufwerke aufgezeichnet "
                                   "werden könnten.\n";
}

void TestRecorderProgram::hostName()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, servers);
    QFETCH(int, exitCode);
    QFETCH(QString, errorOutput);
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--uts"), QStringLiteral("true")}) != 0)
        QSKIP("This machine gives no process a host name of its own (unshare --uts needs root).");
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());

    Finished finished;
    for (const QByteArray &name : std::as_const(names))
        finished = folder.runAs(name);
    QCOMPARE(finished.errorOutput, errorOutput);
    QCOMPARE(finished.exitCode, exitCode);
    QCOMPARE(serverRows(fixture), servers);
    const QString drives = cliRows(fixture, QStringLiteral("SELECT count(*) FROM Laufwerke")).value(0);
    QCOMPARE(drives, QString::number(servers.isEmpty() ? 0 : names.size() * fixedDisks().size()));
}

void TestRecorderProgram::fullDisk_data()
{
    QTest::addColumn<int>("freeKb");     // left free on the file system before the run
    // Each amount runs short at another step: the WAL index, its first page, the WAL, the commit.
    for (int kb : {0, 4, 8, 10, 12, 16, 24, 30, 40, 60, 100})
        QTest::addRow("%d KB free", kb) << kb;
}

// An 8 MB ext4 with 1 KB blocks, nearly full: the run is stored whole, or it ends with status 1 and
// the German message, never by a signal, and the database stays intact.
void TestRecorderProgram::fullDisk()
{
    QFETCH(int, freeKb);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    QTemporaryDir disk;
    const QString image = disk.filePath(QStringLiteral("platte.img"));
    const QString mountPoint = disk.filePath(QStringLiteral("platte"));
    QVERIFY(QDir().mkpath(mountPoint));
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(8 * 1024 * 1024));
    }
    QCOMPARE(QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-b"),
                                                             QStringLiteral("1024"), QStringLiteral("-m"), QStringLiteral("0"), image}),
             0);
    folder.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=" + mountPoint.toUtf8() + "/plattwart.db\n");
    // In a mount namespace of its own, so that no other program sees the small disk while it exists.
    const QString script = QStringLiteral(
        "mount -o loop \"$1\" \"$2\" 2>/dev/null || exit 77\n"
        "cp \"$3\" \"$2/plattwart.db\" && sync\n"
        "avail=$(df -k --output=avail \"$2\" | tail -n 1)\n"
        "if [ \"$avail\" -gt \"$5\" ]; then dd if=/dev/zero of=\"$2/voll\" bs=1024 count=$((avail - $5)) 2>/dev/null; fi\n"
        "sync\n"
        "\"$4\"\n"
        "echo \"status=$?\"\n"
        "rm -f \"$2/voll\"\n"
        "sqlite3 \"$2/plattwart.db\" 'PRAGMA integrity_check; SELECT count(*) FROM Server; SELECT count(*) FROM Laufwerke;'\n");
    QProcess run;
    run.setProcessEnvironment(headless());
    run.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                          QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), image,
                                          mountPoint, fixture.sqliteFile(), folder.program(), QString::number(freeKb)});
    QVERIFY(run.waitForFinished(120000));
    if (run.exitCode() == 77)
        QSKIP("This machine cannot mount a loop image here (that needs root, loop devices and a mount namespace).");
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString errorOutput = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(lines.value(1), QStringLiteral("ok"));
    if (lines.value(0) == QLatin1String("status=0")) {
        QCOMPARE(errorOutput, QString());
        QCOMPARE(lines.value(2), QStringLiteral("1"));
        QVERIFY(lines.value(3).toInt() > 0);
    } else {
        QCOMPARE(lines.value(0), QStringLiteral("status=1"));
        QVERIFY2(errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(errorOutput));
        QVERIFY2(errorOutput.contains(QStringLiteral("Auf dem Datenträger der Datenbank ist kein Platz mehr.")),
                 qPrintable(errorOutput));
        QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    }
}

namespace {

// A second session on the fixture's database that holds Laufwerke locked until it ends.
struct LockingSession
{
    explicit LockingSession(const TestDatabase &fixture)
    {
        database.setConnectionString(fixture.connectionString());
        database.open();
        QSqlQuery lock(database.handle());
        locked = lock.exec(QStringLiteral("BEGIN")) && lock.exec(QStringLiteral("LOCK TABLE Laufwerke IN ACCESS EXCLUSIVE MODE"));
    }

    // The server process of the session that waits for the lock; 0 when none waits within 10 seconds.
    qint64 waitingBackend()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            QSqlQuery query(database.handle());
            // Inside this session's transaction the server's view of its sessions stays as first read.
            if (query.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()"))
                && query.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"))
                && query.next()) {
                return query.value(0).toLongLong();
            }
            QTest::qWait(20);
        }
        return 0;
    }

    Database database;
    bool locked = false;
};

// A "plattwart.ini" naming connectionString, with key set to value where a value is given.
QByteArray iniWith(const QString &connectionString, const QString &key, const QString &value)
{
    ConnectionString settings = ConnectionString::parse(connectionString);
    if (!value.isEmpty())
        settings.setValue(key, value);
    return "[DB]\nProvider=" + settings.toString().toUtf8() + '\n';
}

} // namespace

void TestRecorderProgram::lockHeldByAnotherSession_data()
{
    QTest::addColumn<QString>("options");       // the connection string's Options; empty: none
    QTest::addColumn<bool>("pooled");
    QTest::newRow("lock_timeout from Options") << QStringLiteral("-c lock_timeout=1s") << false;
    // A transaction pooler takes no startup options: the default bound is set inside the run's transaction.
    QTest::newRow("default through PgBouncer") << QString() << true;
}

// A lock that another session holds ends the run after lock_timeout, which the connection string can set.
void TestRecorderProgram::lockHeldByAnotherSession()
{
    QFETCH(QString, options);
    QFETCH(bool, pooled);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    std::unique_ptr<PgBouncer> pooler;
    if (pooled) {
        pooler = std::make_unique<PgBouncer>(PgBouncer::PoolMode::Transaction);
        PLATTWART_REQUIRE_TEST_DATABASE(*pooler);
    }
    PROGRAM_FOLDER(folder);
    const QString server = pooler ? pooler->route(fixture.connectionString()) : fixture.connectionString();
    folder.writeIni(iniWith(server, QStringLiteral("Options"), options));
    LockingSession holder(fixture);
    QVERIFY(holder.locked);

    QElapsedTimer elapsed;
    elapsed.start();
    const Finished finished = folder.run();
    qInfo("lock held: the run ended after %lld ms", elapsed.elapsed());
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QStringLiteral("Eine andere Sitzung hält eine Sperre länger, als gewartet wird "
                                                          "(lock_timeout).")),
             qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QLatin1String("lock timeout")), qPrintable(finished.errorOutput));
    holder.database.close();
    QCOMPARE(serverRows(fixture), QStringList());
}

// A server process that stops in the middle of a statement (SIGSTOP) is given up a few seconds after
// its statement_timeout, which the connection string sets here.
void TestRecorderProgram::serverStopsAnswering()
{
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    folder.writeIni(iniWith(fixture.connectionString(), QStringLiteral("Options"),
                            QStringLiteral("-c statement_timeout=3s -c lock_timeout=0")));
    LockingSession holder(fixture);
    QVERIFY(holder.locked);

    QProcess recorder;
    QElapsedTimer elapsed;
    elapsed.start();
    folder.start(recorder, {});
    const qint64 backend = holder.waitingBackend();
    QVERIFY2(backend > 0, "the recorder never waited for the lock");
    if (::kill(pid_t(backend), SIGSTOP) != 0) {
        recorder.kill();
        recorder.waitForFinished();
        QSKIP("The PostgreSQL server is not one that this test may stop (a server of another user or machine).");
    }
    const Finished finished = ProgramFolder::finish(recorder);
    const qint64 ms = elapsed.elapsed();
    ::kill(pid_t(backend), SIGCONT);
    qInfo("stopped server: the run ended after %lld ms", ms);
    QCOMPARE(finished.exitCode, 1);
    QVERIFY2(finished.errorOutput.startsWith(QLatin1String("plattwart: ")), qPrintable(finished.errorOutput));
    QVERIFY2(finished.errorOutput.contains(QStringLiteral("Der Datenbankserver hat 8 Sekunden lang nicht geantwortet; "
                                                          "die Verbindung wurde aufgegeben.")),
             qPrintable(finished.errorOutput));
    holder.database.close();
    QCOMPARE(serverRows(fixture), QStringList());
}

namespace {

// Starts recorders copies of the program at once and checks that each one recorded the disks under one
// Server row; a failure names the first one that failed.
void recordAtOnce(const TestDatabase &fixture, const ProgramFolder &folder, int recorders)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < recorders; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        folder.start(*processes.back(), {});
    }
    for (const auto &process : processes) {
        const Finished finished = ProgramFolder::finish(*process);
        QCOMPARE(finished.errorOutput, QString());
        QCOMPARE(finished.exitCode, 0);
    }
    // One Server row; its ID need not be 1, since on PostgreSQL a recorder that lost the race for the
    // row has used up an identity value.
    const QStringList servers = serverRows(fixture);
    QCOMPARE(servers.size(), 1);
    const QString id = servers.first().section(QLatin1Char('|'), 0, 0);
    QCOMPARE(servers.first(), id + QLatin1Char('|') + machineName());
    const qsizetype disks = fixedDisks().size();
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT ServerID, count(*) FROM Laufwerke GROUP BY ServerID")),
             QStringList{QStringLiteral("%1|%2").arg(id).arg(recorders * disks)});
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Laufwerk, count(*) FROM Laufwerke GROUP BY Laufwerk")).size(), disks);
}

} // namespace

void TestRecorderProgram::twentyRecordersAtOnce()
{
    FIXTURE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    recordAtOnce(fixture, folder, 20);
}

// As a large site runs them: many recorders share the pooler's ten server connections.
void TestRecorderProgram::recordersAtOnceThroughPooler()
{
    QFETCH(PgBouncer::PoolMode, mode);
    TestDatabase fixture(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PgBouncer pooler(mode);
    PLATTWART_REQUIRE_TEST_DATABASE(pooler);
    PROGRAM_FOLDER(folder);
    // The pooler checks each login's password in its one thread; 200 processes starting at once on a
    // loaded machine may wait longer than the default connect timeout, which is not what this test judges.
    folder.writeIni(iniWith(pooler.route(fixture.connectionString()), QStringLiteral("Connect Timeout"),
                            QStringLiteral("120")));
    recordAtOnce(fixture, folder, 200);
}

void TestRecorderProgram::withDisplayBatchRecordsAndEnds()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    // With a display the batch runs from the window's creation; a recorded run ends by itself.
    const Finished finished = folder.run({}, offscreen());
    QCOMPARE(finished.exitCode, 0);
    QCOMPARE(serverRows(fixture).size(), 1);
    QCOMPARE(driveFigures(fixture).size(), fixedDisks().size());
}

void TestRecorderProgram::withDisplayGuiOpensTheWindow()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    QProcess process;
    folder.start(process, {QStringLiteral("/gui")}, offscreen());
    QVERIFY(process.waitForStarted());
    // The window waits for its user; a program that could not open it would have ended.
    QVERIFY2(!process.waitForFinished(3000), qPrintable(QString::fromUtf8(process.readAllStandardError())));
    process.kill();
    QVERIFY(process.waitForFinished());
    QCOMPARE(serverRows(fixture), QStringList());
}

void TestRecorderProgram::hungDriveEndsTheRunWithItsName_data()
{
    QTest::addColumn<bool>("display");
    QTest::newRow("no display") << false;
    QTest::newRow("with display") << true;
}

void TestRecorderProgram::hungDriveEndsTheRunWithItsName()
{
    QFETCH(bool, display);
    REQUIRE_MOUNTING();
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    const QString mountPoint = mounts.filePath(QStringLiteral("haengt"));
    TESTFS_MOUNT(mount, QFile::encodeName(mountPoint), TestFsMount::Space::Hangs);
    const qsizetype disks = fixedDiskCount();

    QElapsedTimer timer;
    timer.start();
    const Finished finished = folder.run({}, display ? offscreen() : headless());
    qInfo("run with a hung drive ended after %lld ms", timer.elapsed());
    QCOMPARE(finished.exitCode, 1);
    // One line of the program's own names the drive (Qt may add its notes with a display).
    QCOMPARE(finished.errorOutput.count(QStringLiteral("plattwart: ")), 1);
    const QRegularExpression named(QStringLiteral("^plattwart: Laufwerk ([D-Z]): wurde nicht gemessen: „%1“ hat nicht "
                                                  "innerhalb von 3 Sekunden geantwortet\\.$")
                                       .arg(QRegularExpression::escape(mountPoint)),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = named.match(finished.errorOutput);
    QVERIFY2(match.hasMatch(), qPrintable(finished.errorOutput));
    // The other drives are recorded with their figures, the hung one without.
    QCOMPARE(driveFigures(fixture).size(), disks);
    QCOMPARE(driveFigures(fixture, QStringLiteral("WHERE Kapazitaet IS NULL")), QStringList{match.captured(1) + QStringLiteral("||")});
}

// Two runs with a disk mounted in between whose mount point sorts before the others: by position it would
// take the letter of the disk after it, and that disk's history would go on under the next letter.
void TestRecorderProgram::lettersStayWithTheirDisks()
{
    REQUIRE_MOUNTING();
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    ExtraDisks disks(0);
    PLATTWART_REQUIRE_EXTRA_DISKS(disks);
    const QString uuid1 = QStringLiteral("11111111-aaaa-4aaa-8aaa-000000000001");
    const QString uuid2 = QStringLiteral("22222222-bbbb-4bbb-8bbb-000000000002");
    const QString uuid0 = QStringLiteral("00000000-cccc-4ccc-8ccc-000000000003");
    for (const auto &[name, uuid, size] : {std::tuple{"m1", uuid1, 8}, std::tuple{"m2", uuid2, 10}}) {
        if (!disks.addFixedDisk(QLatin1String(name), size, uuid))
            QSKIP(qPrintable(QStringLiteral("cannot loop-mount here: ") + disks.problem()));
    }
    QVERIFY(QFile::remove(folder.letterMemory()));

    // The first run finds no memory: one line says so, and the memory is made from today's drives.
    const Finished first = folder.run();
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.errorOutput.count(QLatin1Char('\n')), 1);
    QVERIFY2(first.errorOutput.contains(folder.letterMemory()) && first.errorOutput.contains(QLatin1String("fehlt")),
             qPrintable(first.errorOutput));
    const QStringList firstRows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet FROM Laufwerke ORDER BY rowid"));
    const QHash<QString, QChar> before = rememberedLetters(folder);
    const QChar letter1 = before.value(QStringLiteral("uuid:") + uuid1);
    const QChar letter2 = before.value(QStringLiteral("uuid:") + uuid2);
    QVERIFY2(!letter1.isNull() && !letter2.isNull(), qPrintable(QStringList(before.keys()).join(QLatin1Char(' '))));

    QVERIFY2(disks.addFixedDisk(QStringLiteral("m0"), 12, uuid0), qPrintable(disks.problem()));
    LinuxDrivePlatform byPosition;
    byPosition.refresh();
    const auto atM0 = [&disks](const MountedDrive &drive) { return drive.mount.mountPoint == disks.mountPoint(QStringLiteral("m0")); };
    const auto positional = std::find_if(byPosition.driveMap().drives().begin(), byPosition.driveMap().drives().end(), atM0);
    QVERIFY(positional != byPosition.driveMap().drives().end());
    QCOMPARE(positional->letter, letter1);

    const Finished second = folder.run();
    QCOMPARE(second.errorOutput, QString());
    QCOMPARE(second.exitCode, 0);
    const QHash<QString, QChar> after = rememberedLetters(folder);
    QCOMPARE(after.value(QStringLiteral("uuid:") + uuid1), letter1);
    QCOMPARE(after.value(QStringLiteral("uuid:") + uuid2), letter2);
    const QChar letter0 = after.value(QStringLiteral("uuid:") + uuid0);
    QVERIFY(!letter0.isNull());
    QVERIFY(!before.values().contains(letter0));

    // Every disk's rows go on under its letter with its capacity; the new disk adds one letter.
    const QStringList allRows = cliRows(fixture, QStringLiteral("SELECT Laufwerk, Kapazitaet FROM Laufwerke ORDER BY rowid"));
    QStringList secondRows = allRows.mid(firstRows.size());
    const qsizetype newRow = std::find_if(secondRows.begin(), secondRows.end(), [letter0](const QString &row) {
        return row.startsWith(letter0 + QLatin1Char('|'));
    }) - secondRows.begin();
    QVERIFY(newRow < secondRows.size());
    secondRows.removeAt(newRow);
    QCOMPARE(secondRows, firstRows);
}

void TestRecorderProgram::windowEndsWithAHungDrive()
{
    REQUIRE_MOUNTING();
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    TESTFS_MOUNT(mount, QFile::encodeName(mounts.filePath(QStringLiteral("haengt"))), TestFsMount::Space::Hangs);

    QProcess process;
    folder.start(process, {QStringLiteral("/gui")}, offscreen());
    QVERIFY(process.waitForStarted());
    // The window has surveyed the drives, given up the hung one and waits for its user.
    QVERIFY2(!process.waitForFinished(6000), qPrintable(QString::fromUtf8(process.readAllStandardError())));
    QElapsedTimer timer;
    timer.start();
    process.terminate();
    // No measurement stuck in the kernel holds the process.
    QVERIFY(process.waitForFinished(10000));
    qInfo("window with a hung drive ended %lld ms after it was asked to", timer.elapsed());
}

void TestRecorderProgram::measuresAMountPointThatIsNoUtf8()
{
    REQUIRE_MOUNTING();
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    PROGRAM_FOLDER(folder);
    fixture.writeIni(folder.path());
    QTemporaryDir mounts;
    TESTFS_MOUNT(mount, QFile::encodeName(mounts.path()) + "/Daten \xFF\xFE", TestFsMount::Space::Answers);

    const Finished finished = folder.run();
    QCOMPARE(finished.errorOutput, QString());
    QCOMPARE(finished.exitCode, 0);
    // testfs holds 100 MB with 25 MB free.
    QCOMPARE(cliRows(fixture, QStringLiteral("SELECT Kapazitaet, Frei FROM Laufwerke WHERE Kapazitaet = 100")),
             QStringList{QStringLiteral("100|25")});
}

// The unattended run must start where no widget or GUI library can be loaded: the program names none.
void TestRecorderProgram::linksNoWidgetOrGuiLibrary()
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(PLATTWART_PROGRAM)});
    QVERIFY2(readelf.waitForFinished(60000), qPrintable(readelf.errorString()));
    QCOMPARE(readelf.exitCode(), 0);
    QStringList needed;
    static const QRegularExpression entry(QStringLiteral("\\(NEEDED\\).*\\[(.+)\\]"));
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            needed << match.captured(1);
    }
    QVERIFY2(needed.filter(QStringLiteral("libQt6Core")).size() == 1, qPrintable(needed.join(QLatin1Char(' '))));
    QCOMPARE(needed.filter(QStringLiteral("libQt6Widgets")), QStringList());
    QCOMPARE(needed.filter(QStringLiteral("libQt6Gui")), QStringList());
}

QTEST_GUILESS_MAIN(TestRecorderProgram)
#include "tst_recorderprogram.moc"
