/*
 * Runs the plattwart-report command through ReportRun and checks its Prometheus metrics and the
 * way it writes an output file. recordFleet puts a shared fleet of three drives into the database,
 * and expectedSamples holds the exact plattwart_ samples that fleet must yield. Each test prepares
 * a database, writes an ini for ReportRun, runs the command with arguments, and then inspects the
 * exit code, standard output, error text and the files and folders left behind. The helpers in the
 * anonymous namespace make special file nodes, fill a disk to its last byte and list every entry
 * of a folder, so a leftover temporary file or a touched node shows up.
 */
#include "extradisks.h"
#include "filenodes.h"
#include "metricsclients.h"
#include "recordings.h"
#include "reportrun.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// "plattwart-report metriken" for Prometheus: the real readers accept the output (promtool check metrics)
// and serve it (prometheus-node-exporter's textfile collector, read back from its /metrics), label values
// escaped; --ausgabe (and bericht's --html) replaces the file in one step, only ever a regular file or a new
// name; a full or read-only disk fails the run and keeps the old file; another user's link is not followed.
class TestReportMetrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows come from TestDatabase::addEngineRows, so this test runs once for each row that helper
    // adds.
    void servedByNodeExporter_data() { TestDatabase::addEngineRows(); }
    void servedByNodeExporter();
    void failedWriteKeepsTheOldFile();
    void fullOrReadOnlyDiskKeepsTheOldFile_data();
    void fullOrReadOnlyDiskKeepsTheOldFile();
    void anotherUsersLinkIsNotFollowed_data();
    void anotherUsersLinkIsNotFollowed();
    void refusesWhatIsNoFile_data();
    void refusesWhatIsNoFile();
    void writesWhereLinksLead_data();
    void writesWhereLinksLead();
    void alikeNamesAreKeptApart();
};

namespace {

// The recordings and the expected timestamps both read this one date, so they agree on which day
// is today.
const QDate today = QDate::currentDate();
// Holds a double quote, semicolon, comma, newline and backslash. The Prometheus text format must
// escape the quote, backslash and newline in a label value, and the samples are compared against
// this raw name, so the name has to survive the round trip.
const QString awkwardName = QStringLiteral("a\"b;c,d\ne\\f");
// Recordings are given in mebibytes while the metrics are in bytes, so expected values are scaled
// by this factor, e.g. C's 500000 free becomes 500000 × 1048576 bytes.
constexpr double mebibyte = 1024.0 * 1024.0;

// A flat drive, one falling by 10 MB a day and a drive without capacity, each with 20 days up to today.
void recordFleet(Database &database)
{
    Recordings recordings(database);
    // C stays flat at 2000000 capacity and 500000 free with trend 0, so its expected samples have
    // a zero trend and no days-until-full samples at all.
    recordings.addDaily(QStringLiteral("pc-buero"), QStringLiteral("C"), today.addDays(-19), today, 2000000, 500000, 0);
    // D starts at 550 free and falls by 10 a day from today−19 to today, so today's free is 550 −
    // 19 × 10 = 360, its ratio is 360/1000 = 0.36 and it has 360/10 = 36 days until full.
    recordings.addDaily(awkwardName, QStringLiteral("D"), today.addDays(-19), today, 1000, 550, -10);
    // E has no capacity, so only its free bytes and last recording time are expected, with no
    // ratio or trend.
    recordings.add(QStringLiteral("pc-buero"), QStringLiteral("E"), today, QTime(7, 30), std::nullopt, 40);
    // C's file system limits its files; an earlier recording's counts are not the latest.
    recordings.addFileCounts(QStringLiteral("pc-buero"), QStringLiteral("C"), today, QTime(6, 0), 1000000, 40000);
    // Yesterday's 900000 free files must lose to today's 40000; the expected ratio 40000/1000000 =
    // 0.04 only holds if today's counts are chosen.
    recordings.addFileCounts(QStringLiteral("pc-buero"), QStringLiteral("C"), today.addDays(-1), QTime(6, 0), 1000000,
                             900000);
}

// Builds a sample key, e.g. plattwart_frei_bytes{laufwerk=E,server=pc-buero}, with the labels in
// this order and the values unquoted; the samples helper must produce the same form for the maps
// to compare equal.
QString key(const char *metric, const QString &server, const char *letter)
{
    return QLatin1String(metric) + QStringLiteral("{laufwerk=%1,server=%2}").arg(QLatin1String(letter), server);
}

QMap<QString, double> expectedSamples()
{
    // Today at 6:00 local time in epoch seconds, the expected last recording of both C and D.
    const double morning = double(QDateTime(today, QTime(6, 0)).toSecsSinceEpoch());
    // The whole map is compared, so any plattwart_ sample that is not listed, such as a
    // days-until-full for C, makes the comparison fail.
    return {
        {key("plattwart_kapazitaet_bytes", "pc-buero", "C"), 2000000 * mebibyte},
        {key("plattwart_frei_bytes", "pc-buero", "C"), 500000 * mebibyte},
        {key("plattwart_frei_ratio", "pc-buero", "C"), 0.25},
        {key("plattwart_trend_bytes_pro_tag", "pc-buero", "C"), 0.0},
        {key("plattwart_dateien", "pc-buero", "C"), 1000000},
        {key("plattwart_dateien_frei", "pc-buero", "C"), 40000},
        {key("plattwart_dateien_frei_ratio", "pc-buero", "C"), 0.04},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", "pc-buero", "C"), morning},
        {key("plattwart_kapazitaet_bytes", awkwardName, "D"), 1000 * mebibyte},
        {key("plattwart_frei_bytes", awkwardName, "D"), 360 * mebibyte},
        {key("plattwart_frei_ratio", awkwardName, "D"), 0.36},
        {key("plattwart_trend_bytes_pro_tag", awkwardName, "D"), -10 * mebibyte},
        {key("plattwart_tage_bis_voll", awkwardName, "D"), 36},
        {key("plattwart_tage_bis_voll_fruehestens", awkwardName, "D"), 36},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", awkwardName, "D"), morning},
        {key("plattwart_frei_bytes", "pc-buero", "E"), 40 * mebibyte},
        {key("plattwart_letzte_aufzeichnung_timestamp_seconds", "pc-buero", "E"),
         double(QDateTime(today, QTime(7, 30)).toSecsSinceEpoch())},
    };
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so a comparison against real contents fails
    // instead of aborting the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Kinds of node that stand at the output path in place of a regular file; LinkLoop is two symlinks
// pointing at each other.
enum class Node { Device, Fifo, Socket, Folder, LinkLoop };

// A node of the test's own at path.
bool makeNode(Node node, const QString &path)
{
    // The socket address needs the raw encoded bytes of the path.
    const QByteArray name = QFile::encodeName(path);
    switch (node) {
    case Node::Device:
        return filenodes::makeDevice(path);
    case Node::Fifo:
        return filenodes::makeFifo(path);
    case Node::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and a terminating zero must fit into sun_path; the address is zeroed, so
        // refusing a length equal to the size leaves at least one zero byte after the copy.
        if (size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding a Unix socket creates its node in the file system, and the node stays after the
        // descriptor is closed.
        const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        ::close(socket);
        return bound;
    }
    case Node::Folder:
        return QDir().mkdir(path);
    case Node::LinkLoop:
        // The first link is made while path.2 does not exist yet, as a dangling link; the second
        // closes the loop path → path.2 → path.
        return QFile::link(path + QStringLiteral(".2"), path) && QFile::link(path, path + QStringLiteral(".2"));
    }
    return false;
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries are included, so a leftover hidden temporary file, socket or FIFO
    // is counted too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Fills the file system of folder up to its last byte with one file there.
bool fillUp(const QString &folder)
{
    // O_EXCL makes the open fail if fuellung already exists, so a second fill of the same folder
    // returns false.
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/fuellung")).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const QByteArray block(4096, 'x');
    qsizetype size = block.size();
    // Writes 4096-byte blocks while they fit; each failed write halves the block (4096, 2048, …
    // 1), and a failed one-byte write drops the size to 0 and ends the loop with the disk filled
    // to its last byte.
    while (fd >= 0 && size > 0) {
        const ssize_t written = ::write(fd, block.constData(), size_t(size));
        if (written < 0)
            size /= 2;
    }
    // errno still holds the error of the last failed write; only ENOSPC counts as full, so a write
    // that fails for another reason returns false.
    const bool full = fd >= 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

// The arguments that write the report into path: the metrics or the morning page.
QStringList writingArguments(const QString &command, const QString &path)
{
    // Only "metriken" takes --ausgabe; any other command, here bericht, gets its page path through
    // --html.
    return command == QLatin1String("metriken") ? QStringList{command, QStringLiteral("--ausgabe"), path}
                                                : QStringList{command, QStringLiteral("--html"), path};
}

} // namespace

// Lets QTest columns and QFETCH carry Node values.
Q_DECLARE_METATYPE(Node)

void TestReportMetrics::servedByNodeExporter()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordFleet(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);

    // Without --ausgabe the metrics go to standard output; this run is the reference for the file
    // and for what the exporter serves.
    const ReportResult printed = report.run({QStringLiteral("metriken")});
    QCOMPARE(printed.errorOutput, QString());
    QCOMPARE(printed.exitCode, 0);
    QString problems;
    // If promtool rejects the text, e.g. for a badly escaped label, its problems are reported
    // followed by the output.
    QVERIFY2(metricsclients::promtoolAccepts(printed.output, problems), qPrintable(problems + printed.outputText()));
    QCOMPARE(metricsclients::samples(printed.output, QStringLiteral("plattwart_")), expectedSamples());

    const QTemporaryDir textfiles;
    const QString path = QDir(textfiles.path()).filePath(QStringLiteral("plattwart.prom"));
    QFile stale(path);
    // A stale file already in place proves that --ausgabe replaces an existing file and does not
    // only create new ones.
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("# nicht mehr gültig\n") > 0);
    stale.close();
    const ReportResult written = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), path});
    QCOMPARE(written.errorOutput, QString());
    QCOMPARE(written.exitCode, 0);
    // With --ausgabe nothing may appear on standard output.
    QCOMPARE(written.output, QByteArray());
    QCOMPARE(fileContents(path), printed.output);
    // Nothing but the file is left in the folder, and the exporter (another user) may read it.
    QCOMPARE(QDir(textfiles.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plattwart.prom")});
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::ReadOther);

    // The textfile collector reads the .prom file from this folder, and the samples it serves must
    // equal what the command printed.
    metricsclients::NodeExporter exporter(textfiles.path());
    QByteArray served;
    QVERIFY2(exporter.fetchMetrics(served, problems), qPrintable(problems));
    // A scrape error of 0 means the collector read the file without error.
    QCOMPARE(metricsclients::samples(served, QStringLiteral("node_textfile_scrape_error")),
             (QMap<QString, double>{{QStringLiteral("node_textfile_scrape_error{}"), 0.0}}));
    QCOMPARE(metricsclients::samples(served, QStringLiteral("plattwart_")), expectedSamples());
}

void TestReportMetrics::failedWriteKeepsTheOldFile()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const QTemporaryDir folder;
    // The parent folder fehlt does not exist, so the file cannot be created; the error must name
    // the full path.
    const QString missingFolder = QDir(folder.path()).filePath(QStringLiteral("fehlt/plattwart.prom"));
    const ReportResult result = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), missingFolder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errorOutput.contains(missingFolder), qPrintable(result.errorOutput));

    // A database that cannot be read leaves the previous metrics in place.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("plattwart.prom"));
    QFile previous(path);
    QVERIFY(previous.open(QIODevice::WriteOnly) && previous.write("plattwart_frei_bytes 1\n") > 0);
    previous.close();
    // The data source names a database that is not there, so the run fails, and the earlier file
    // must stay byte for byte.
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    QCOMPARE(report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), path}).exitCode, 1);
    QCOMPARE(fileContents(path), QByteArray("plattwart_frei_bytes 1\n"));
}

void TestReportMetrics::fullOrReadOnlyDiskKeepsTheOldFile_data()
{
    // Each command meets each kind of failing disk; reason is the German error text the message
    // must end with.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");
    const QString full = QStringLiteral("auf dem Datenträger ist kein Platz mehr frei");
    const QString readOnly = QStringLiteral("das Dateisystem ist nur lesbar eingehängt");
    QTest::newRow("metrics on a full disk") << QStringLiteral("metriken") << false << full;
    QTest::newRow("page on a full disk") << QStringLiteral("bericht") << false << full;
    QTest::newRow("metrics on a read-only disk") << QStringLiteral("metriken") << true << readOnly;
    QTest::newRow("page on a read-only disk") << QStringLiteral("bericht") << true << readOnly;
}

// A tmpfs of 64 KB: the report (a few KB, within any write buffer) fails, and the old file stays whole.
void TestReportMetrics::fullOrReadOnlyDiskKeepsTheOldFile()
{
    QFETCH(QString, command);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    {
        // The database is filled inside its own scope, so this connection object is destroyed
        // before the report opens the same database.
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        recordFleet(database);
    }
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    ExtraDisks disks(0);
    // When no ram disk can be mounted, the test is skipped with the problem ExtraDisks reports.
    if (!disks.isReady() || !disks.addRamDisk(QStringLiteral("klein"), QStringLiteral("size=64k")))
        QSKIP(qPrintable(disks.problem()));
    const QString folder = disks.mountPoint(QStringLiteral("klein"));
    const QString path = folder + QStringLiteral("/ausgabe");
    const QByteArray old("# der vorige Stand\n");
    QFile previous(path);
    // The old file is written before the disk is filled or remounted, because after either step it
    // could no longer be written.
    QVERIFY(previous.open(QIODevice::WriteOnly) && previous.write(old) == old.size());
    previous.close();
    if (readOnly)
        QVERIFY2(disks.remount(QStringLiteral("klein"), QStringLiteral("ro")), qPrintable(disks.problem()));
    else
        QVERIFY(fillUp(folder));
    // Taken after filling, so fuellung is part of the listing and only an entry added by the
    // report would make it differ.
    const QStringList entriesBefore = folderEntries(folder);

    const ReportResult result = report.run(writingArguments(command, path));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.output, QByteArray());
    // After trimming, the message must match exactly: the path in German quotes, then the reason
    // for this row.
    QCOMPARE(result.errorOutput.trimmed(), QStringLiteral("plattwart-report: Die Datei „%1“ konnte nicht geschrieben "
                                                          "werden: %2").arg(path, reason));
    QCOMPARE(fileContents(path), old);
    // An unchanged listing shows that no temporary file was left behind on the failed disk.
    QCOMPARE(folderEntries(folder), entriesBefore);
}

void TestReportMetrics::anotherUsersLinkIsNotFollowed_data()
{
    // Each command is tried with the link at the output name itself and with the link standing for
    // a folder on the way.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("inFolder");
    QTest::newRow("metrics, the name a link") << QStringLiteral("metriken") << false;
    QTest::newRow("page, the name a link") << QStringLiteral("bericht") << false;
    QTest::newRow("metrics, a folder a link") << QStringLiteral("metriken") << true;
    QTest::newRow("page, a folder a link") << QStringLiteral("bericht") << true;
}

// Root writes into a folder that another user owns, where that user has put a link to a file of root's, or
// to root's folder in the place of a folder: the link is neither followed nor replaced, the file stays as it was.
void TestReportMetrics::anotherUsersLinkIsNotFollowed()
{
    QFETCH(QString, command);
    QFETCH(bool, inFolder);
    // Only root can hand the link and the folder to another user, and nobody must exist to own
    // them.
    const passwd *nobody = ::getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        QSKIP("needs root and the user nobody");
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    {
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        recordFleet(database);
    }
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const QTemporaryDir folder;
    const QString rootsFile = folder.filePath(QStringLiteral("wichtig"));
    QFile important(rootsFile);
    QVERIFY(important.open(QIODevice::WriteOnly) && important.write("geheim\n") > 0);
    important.close();
    const QString usersFolder = folder.filePath(QStringLiteral("nobody"));
    QVERIFY(QDir().mkdir(usersFolder));
    // With inFolder, the link daten stands for a folder and points at the test folder, so
    // daten/wichtig reaches root's file; otherwise the link wichtig points straight at that file.
    const QString link = usersFolder + (inFolder ? QStringLiteral("/daten") : QStringLiteral("/wichtig"));
    QVERIFY(QFile::link(inFolder ? folder.path() : rootsFile, link));
    // lchown changes the owner of the link itself, not of root's file behind it.
    QCOMPARE(::lchown(QFile::encodeName(link).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // The folder is given to nobody after the link is made in it, so the writer finds both the
    // folder and the link owned by another user.
    QCOMPARE(::chown(QFile::encodeName(usersFolder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    // Either way the output path resolves to root's file wichtig.
    const QString output = inFolder ? link + QStringLiteral("/wichtig") : link;

    const ReportResult result = report.run(writingArguments(command, output));
    QCOMPARE(result.exitCode, 1);
    // The refusal names the output path, and when the link is a folder on the way, also the link
    // the path passes through.
    const QString refusal = inFolder ? QStringLiteral("„%1“ führt über „%2“, und das ist").arg(output, link)
                                     : QStringLiteral("„%1“ ist").arg(link);
    QVERIFY2(result.errorOutput.contains(refusal + QStringLiteral(" eine symbolische Verknüpfung des Benutzers „nobody“")),
             qPrintable(result.errorOutput));
    // Root's file keeps its contents, so the link was not followed.
    QCOMPARE(fileContents(rootsFile), QByteArray("geheim\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    // The link is still the only entry in nobody's folder, so it was not replaced and no temporary
    // file stayed there.
    QCOMPARE(folderEntries(usersFolder), QStringList{QFileInfo(link).fileName()});
    // The test folder still holds only nobody's folder and root's file.
    QCOMPARE(folderEntries(folder.path()), (QStringList{QStringLiteral("nobody"), QStringLiteral("wichtig")}));
}

void TestReportMetrics::refusesWhatIsNoFile_data()
{
    // Each kind of node is tried, some also through a symlink; kind is the German noun the error
    // message must contain.
    QTest::addColumn<Node>("node");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QString>("kind");
    QTest::newRow("device") << Node::Device << false << QStringLiteral("ein Gerät");
    QTest::newRow("link to a device") << Node::Device << true << QStringLiteral("ein Gerät");
    QTest::newRow("FIFO") << Node::Fifo << false << QStringLiteral("ein FIFO");
    QTest::newRow("link to a FIFO") << Node::Fifo << true << QStringLiteral("ein FIFO");
    QTest::newRow("socket") << Node::Socket << false << QStringLiteral("ein Socket");
    QTest::newRow("folder") << Node::Folder << false << QStringLiteral("ein Ordner");
    QTest::newRow("link to a folder") << Node::Folder << true << QStringLiteral("ein Ordner");
    QTest::newRow("loop of links") << Node::LinkLoop << false << QStringLiteral("eine Schleife symbolischer Verknüpfungen");
}

void TestReportMetrics::refusesWhatIsNoFile()
{
    QFETCH(Node, node);
    QFETCH(bool, throughLink);
    QFETCH(QString, kind);
    if (node == Node::Device && geteuid() != 0)
        QSKIP("only root may make a device node");
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    // No database: the target is refused before the database is asked.
    report.writeIni("[DB]\nProvider=Provider=SQLite;Data Source=fehlt.db\n");
    const QTemporaryDir folder;
    const QString nodePath = folder.filePath(QStringLiteral("knoten"));
    QVERIFY(makeNode(node, nodePath));
    const QString target = throughLink ? folder.filePath(QStringLiteral("plattwart.prom")) : nodePath;
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("knoten"), target));
    // A description taken before the run and compared afterwards shows that the node itself was
    // not touched.
    const QString nodeBefore = filenodes::description(nodePath);
    const QStringList entriesBefore = folderEntries(folder.path());

    const ReportResult result = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), target});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.output, QByteArray());
    // The message names the target as given, which is the link when there is one, not the node
    // behind it.
    QVERIFY2(result.errorOutput.contains(QStringLiteral("Die Ausgabe geht nur in eine gewöhnliche Datei oder unter "
                                                        "einen neuen Namen; „%1“").arg(target)),
             qPrintable(result.errorOutput));
    // The kind must be followed by a full stop, e.g. "ein Ordner.".
    QVERIFY2(result.errorOutput.contains(kind + QLatin1Char('.')), qPrintable(result.errorOutput));
    QCOMPARE(filenodes::description(nodePath), nodeBefore);
    QCOMPARE(folderEntries(folder.path()), entriesBefore);
    // A refused link must still be a link and must not have been replaced by a file.
    if (throughLink)
        QVERIFY(QFileInfo(target).isSymLink());
}

void TestReportMetrics::writesWhereLinksLead_data()
{
    // linkTarget is relative to the temporary folder; the third row goes through zwischen, which
    // itself points at ziel/plattwart.prom.
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<bool>("targetExists");
    const Database::Engine sqlite = Database::Engine::SQLite;
    QTest::newRow("link to a file") << sqlite << QStringLiteral("ziel/plattwart.prom") << true;
    QTest::newRow("link to a new name") << sqlite << QStringLiteral("ziel/plattwart.prom") << false;
    QTest::newRow("link to a link to a file") << sqlite << QStringLiteral("zwischen") << true;
}

void TestReportMetrics::writesWhereLinksLead()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, targetExists);
    PLATTWART_OPEN_TEST_DATABASE(fixture, database);
    recordFleet(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("ziel")));
    const QString file = folder.filePath(QStringLiteral("ziel/plattwart.prom"));
    // Without an existing file, the link points at a new name and stays dangling until the report
    // writes.
    if (targetExists) {
        QFile old(file);
        // The QFile closes when it leaves scope at the brace, before the report runs.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("# alt\n") > 0);
    }
    // zwischen is made in every row but is used as a target only by the third.
    QVERIFY(QFile::link(QStringLiteral("ziel/plattwart.prom"), folder.filePath(QStringLiteral("zwischen"))));
    const QString link = folder.filePath(QStringLiteral("plattwart.prom"));
    QVERIFY(QFile::link(linkTarget, link));

    const ReportResult result = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), link});
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // The link still points where it did, so the report wrote through the links to the final file
    // and did not put a file in the link's place.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), folder.filePath(linkTarget));
    // The metrics end up in ziel/plattwart.prom, at the end of the chain.
    QCOMPARE(metricsclients::samples(fileContents(file), QStringLiteral("plattwart_")), expectedSamples());
    // Only the final file remains in ziel, so no temporary file was left beside it.
    QCOMPARE(folderEntries(folder.filePath(QStringLiteral("ziel"))), QStringList{QStringLiteral("plattwart.prom")});
}

// Two machines whose names differ only in a byte that is no UTF-8 (SQLite stores what it is given) are two
// series for node_exporter, and two labels for the check.
void TestReportMetrics::alikeNamesAreKeptApart()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    {
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        Recordings recordings(database);
        recordings.add(QStringLiteral("pc-a"), QStringLiteral("C"), today, QTime(6, 0), 1000, 500);
        recordings.add(QStringLiteral("pc-b"), QStringLiteral("C"), today, QTime(6, 0), 1000, 250);
    }
    QString cli;
    // Replaces the two recorded names with byte strings that are not valid UTF-8 and differ in one
    // byte; CAST keeps them stored as text.
    QVERIFY2(fixture.runCli(QStringLiteral("UPDATE Server SET Server = CAST(X'7063FF' AS TEXT) WHERE Server = 'pc-a';"
                                           "UPDATE Server SET Server = CAST(X'7063FE' AS TEXT) WHERE Server = 'pc-b';"),
                            cli),
             qPrintable(cli));
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const QTemporaryDir textfiles;
    const QString path = QDir(textfiles.path()).filePath(QStringLiteral("plattwart.prom"));
    const ReportResult written = report.run({QStringLiteral("metriken"), QStringLiteral("--ausgabe"), path});
    QCOMPARE(written.errorOutput, QString());
    QCOMPARE(written.exitCode, 0);

    // Both names read back as this same text, with the invalid byte replaced, so only the suffixes
    // #1 and #2 keep them apart.
    const QString alike = QStringLiteral("pc\uFFFD");
    // The expected numbering gives #1 to the former pc-a with 500 free and #2 to pc-b with 250
    // free.
    const QMap<QString, double> expected{
        {key("plattwart_frei_bytes", alike + QStringLiteral("#1"), "C"), 500 * mebibyte},
        {key("plattwart_frei_bytes", alike + QStringLiteral("#2"), "C"), 250 * mebibyte},
    };
    QString problems;
    QVERIFY2(metricsclients::promtoolAccepts(fileContents(path), problems), qPrintable(problems));
    QCOMPARE(metricsclients::samples(fileContents(path), QStringLiteral("plattwart_frei_bytes")), expected);
    metricsclients::NodeExporter exporter(textfiles.path());
    QByteArray served;
    QVERIFY2(exporter.fetchMetrics(served, problems), qPrintable(problems));
    QCOMPARE(metricsclients::samples(served, QStringLiteral("node_textfile_scrape_error")),
             (QMap<QString, double>{{QStringLiteral("node_textfile_scrape_error{}"), 0.0}}));
    // node_exporter serves both series under the same suffixed names as in the file.
    QCOMPARE(metricsclients::samples(served, QStringLiteral("plattwart_frei_bytes")), expected);

    // The check command must name the same two machines with the same suffixes, followed by the
    // drive and the free space in MB, e.g. 250MB for #2.
    const ReportResult check = report.run({QStringLiteral("pruefen")});
    QVERIFY2(check.outputText().contains(QStringLiteral("'%1#2_C'=250MB;").arg(alike))
                 && check.outputText().contains(QStringLiteral("'%1#1_C'=500MB;").arg(alike)),
             check.output.constData());
}

// Runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestReportMetrics)
#include "tst_reportmetrics.moc"
