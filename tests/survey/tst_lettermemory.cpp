/*
 * Tests LetterMemory, which remembers the drive letter given to each file system identity and the
 * day it was last seen, and LetterMemoryFile, which locates, reads and writes that memory as text.
 * The text form is checked for round trips of odd identities, for counting unreadable lines and
 * for the 90-day hold, and mergeChanges for how a run's own entries meet what another run wrote
 * since it read. The file is checked for where it lives, for replacing its contents by rename, for
 * refusing odd file types and oversized files, for leaving FIFOs and devices untouched, and for
 * keeping every letter when many threads write at once. POSIX calls build FIFOs, symlinks, sparse
 * files and read-only folders inside QTemporaryDir folders.
 */
#include "filenodes.h"
#include "lettermemory.h"
#include "lettermemoryfile.h"
#include "plattwarterror.h"

#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The day every test treats as today; the fixture dates are set around it.
const QDate someDay(2026, 12, 16);

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Root may write every folder whatever its mode, so for root the folder is bound read-only onto itself, in a
// mount namespace of this test's own.
bool makeReadOnly(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // For anyone but root the folder mode is enough: 0555 allows reading and listing but no new
    // files.
    if (geteuid() != 0)
        return ::chmod(path.constData(), 0555) == 0;
    // unshare gives the process its own mount namespace; marking / recursively private keeps the
    // later mounts from spreading to other namespaces; binding the folder onto itself and
    // remounting that bind read-only makes writes in it fail even for root. The first failing step
    // stops the chain and returns false so the caller can skip.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void makeWritable(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // Undoes makeReadOnly: root removes the bind mount, others get mode 0755 back, so
    // QTemporaryDir can delete the folder.
    if (geteuid() == 0)
        ::umount(path.constData());
    else
        ::chmod(path.constData(), 0755);
}

// A memory written as "D 2026-12-16 a, E 2026-12-01 b": the identities without their "uuid:".
LetterMemory memoryOf(const QString &entries)
{
    LetterMemory memory;
    for (const QString &entry : entries.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char(' '));
        // Fields are letter, ISO day and identity; only the first character of the first field
        // counts, and an empty string gives an empty memory.
        memory.remember(fields[0][0], QStringLiteral("uuid:") + fields[2], QDate::fromString(fields[1], Qt::ISODate));
    }
    return memory;
}

} // namespace

class TestLetterMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void identitiesSurviveTheText_data();
    void identitiesSurviveTheText();
    void unreadableLines_data();
    void unreadableLines();
    void lettersAreHeldFor90Days();
    void locatesTheFile_data();
    void locatesTheFile();
    void readsWhatItWrote();
    void replacesTheFileAtOnce();
    void unwritableFolderIsAnError();
    void mergesWhatAnotherRunChanged_data();
    void mergesWhatAnotherRunChanged();
    void readsOnlyARegularFileOfSaneSize_data();
    void readsOnlyARegularFileOfSaneSize();
    void replacesWhatIsNoFile_data();
    void replacesWhatIsNoFile();
    void concurrentWritesKeepEveryLetter();
};

void TestLetterMemory::identitiesSurviveTheText_data()
{
    QTest::addColumn<QString>("identity");
    QTest::newRow("UUID") << "uuid:0a1b2c3d-1111-2222-3333-444455556666";
    QTest::newRow("SMB share") << "share://nas/public";
    // Blanks, tabs and line breaks inside an identity must not break the one-line-per-letter form.
    QTest::newRow("blank, tab, newline, CR") << "path:/media/anna/USB STICK\tx\ny\rz";
    // Text that already looks like an escape, and a trailing backslash, must come back exactly as
    // written.
    QTest::newRow("backslash and escape lookalike") << "path:/mnt/a\\040b\\";
    QTest::newRow("umlauts and a hash") << QStringLiteral("path:/media/Müller #2");
}

void TestLetterMemory::identitiesSurviveTheText()
{
    QFETCH(QString, identity);
    LetterMemory memory;
    memory.remember(QLatin1Char('E'), identity, someDay);
    memory.remember(QLatin1Char('D'), QStringLiteral("path:/home"), someDay.addDays(-3));
    const QByteArray text = memory.toText();
    // One line per letter, besides the comment.
    const QList<QByteArray> lines = text.split('\n');
    // Exactly two lines are entries: empty lines and lines starting with '#' are not counted.
    QCOMPARE(std::count_if(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return !line.isEmpty() && !line.startsWith('#'); }),
             2);
    // Set to -1 so the check below proves fromText writes the count.
    int unreadable = -1;
    QCOMPARE(LetterMemory::fromText(text, unreadable), memory);
    QCOMPARE(unreadable, 0);
}

void TestLetterMemory::unreadableLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("letters"); // what was read: "D E"

    // CRLF endings, blank lines and comments are accepted and not counted as unreadable.
    QTest::newRow("sound, CRLF and comments") << QByteArray("# x\r\nD 2026-12-01 uuid:1\r\n\r\nE 2026-12-02 path:/srv\r\n")
                                              << 0 << "D E";
    // A comment alone is a sound file with nothing remembered, while an empty file or one of blank
    // lines counts one unreadable line, as if cut short.
    QTest::newRow("only the comment: nothing remembered yet") << QByteArray("# leer\n") << 0 << "";
    QTest::newRow("empty file: cut short") << QByteArray() << 1 << "";
    QTest::newRow("blank lines only") << QByteArray("\n \n") << 1 << "";
    // C is refused as a letter, as are a lower-case letter and two letters; only F is read.
    QTest::newRow("C:, lower case and two letters") << QByteArray("C 2026-12-01 uuid:1\nd 2026-12-01 uuid:2\n"
                                                                  "DE 2026-12-01 uuid:3\nF 2026-12-01 uuid:4\n")
                                                    << 3 << "F";
    // A month of 13, a line without its day and a line with a fourth field each count once.
    QTest::newRow("bad day, missing and extra fields")
        << QByteArray("D 2026-13-01 uuid:1\nE uuid:2\nF 2026-12-01 uuid:3 x\nG 2026-12-01 uuid:4\n") << 3 << "G";
    // The second D repeats a letter and E repeats uuid:1, so both count and only the first D line
    // is kept.
    QTest::newRow("letter or identity twice: the first counts")
        << QByteArray("D 2026-12-01 uuid:1\nD 2026-12-02 uuid:2\nE 2026-12-01 uuid:1\n") << 2 << "D";
    // Ten bytes with a NUL and no newline count as one unreadable line and give no letter.
    QTest::newRow("binary garbage") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << 1 << "";
}

void TestLetterMemory::unreadableLines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, unreadable);
    QFETCH(QString, letters);
    int counted = -1;
    const LetterMemory memory = LetterMemory::fromText(text, counted);
    QCOMPARE(counted, unreadable);
    QStringList read;
    // Letters are gathered in the order keys() gives them and joined by blanks to match the row's
    // text.
    for (const QChar letter : memory.letters().keys())
        read.append(letter);
    QCOMPARE(read.join(QLatin1Char(' ')), letters);
}

void TestLetterMemory::lettersAreHeldFor90Days()
{
    LetterMemory memory;
    // 89 days back is still held, 90 days back is not, and today is held.
    memory.remember(QLatin1Char('D'), QStringLiteral("uuid:1"), someDay.addDays(-89));
    memory.remember(QLatin1Char('E'), QStringLiteral("uuid:2"), someDay.addDays(-90));
    memory.remember(QLatin1Char('F'), QStringLiteral("uuid:3"), someDay);
    QCOMPARE(memory.heldOn(someDay).keys(), (QList<QChar>{QLatin1Char('D'), QLatin1Char('F')}));
}

void TestLetterMemory::locatesTheFile_data()
{
    QTest::addColumn<bool>("besideConfiguration"); // a file is there already
    QTest::addColumn<bool>("inStateFolder");
    QTest::addColumn<bool>("configurationWritable");
    QTest::addColumn<QString>("expected");

    // With no file yet, the file goes beside the configuration when that folder can be written,
    // otherwise into the state folder.
    QTest::newRow("first run, folder writable") << false << false << true << "konfiguration";
    QTest::newRow("first run, folder read-only (package)") << false << false << false << "zustand";
    // An existing file in the state folder is used even though the configuration folder could be
    // written.
    QTest::newRow("the state folder's file is read where the folder may be written (root)")
        << false << true << true << "zustand";
    // A file beside the configuration wins over one in the state folder, even when the
    // configuration folder is read-only.
    QTest::newRow("a file beside the configuration comes first") << true << true << false << "konfiguration";
}

void TestLetterMemory::locatesTheFile()
{
    QFETCH(bool, besideConfiguration);
    QFETCH(bool, inStateFolder);
    QFETCH(bool, configurationWritable);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir top(dir.path());
    QVERIFY(top.mkdir(QStringLiteral("konfiguration")) && top.mkdir(QStringLiteral("zustand")));
    const QString configuration = top.filePath(QStringLiteral("konfiguration"));
    const QString state = top.filePath(QStringLiteral("zustand"));
    if (besideConfiguration)
        writeFile(configuration + QStringLiteral("/laufwerke.state"), "# \n");
    if (inStateFolder)
        writeFile(state + QStringLiteral("/laufwerke.state"), "# \n");
    // When no read-only folder can be made, the row is skipped rather than run against a writable
    // folder.
    if (!configurationWritable && !makeReadOnly(configuration))
        QSKIP("no read-only folder can be made here (root needs a mount namespace of its own for a read-only bind mount)");
    // The guard runs on every way out of the test, a failed QCOMPARE included, so the folder is
    // writable again before QTemporaryDir removes it.
    const auto restore = qScopeGuard([&] {
        if (!configurationWritable)
            makeWritable(configuration);
    });

    QCOMPARE(LetterMemoryFile::locate(configuration, state), top.filePath(expected + QStringLiteral("/laufwerke.state")));
}

void TestLetterMemory::readsWhatItWrote()
{
    QTemporaryDir dir;
    const LetterMemoryFile file(dir.filePath(QStringLiteral("laufwerke.state")));
    // Reading a file that does not exist yet reports the problem "fehlt" rather than throwing.
    QCOMPARE(file.read().problem, QStringLiteral("fehlt"));

    LetterMemory memory;
    memory.remember(QLatin1Char('G'), QStringLiteral("uuid:abc"), someDay);
    // The second argument is left empty here and in every later write.
    file.write(memory, {}, someDay);
    const LetterMemoryFile::Reading reading = file.read();
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.memory, memory);

    // Appending a line without fields and one dated day 40 gives two unreadable lines; the problem
    // text counts them while the sound G entry is still read.
    writeFile(file.path(), readFile(file.path()) + "Kaputt\nH 2026-12-40 uuid:x\n");
    const LetterMemoryFile::Reading damaged = file.read();
    QCOMPARE(damaged.problem, QStringLiteral("ist beschädigt (2 Zeilen sind unlesbar)"));
    QCOMPARE(damaged.memory, memory);
}

void TestLetterMemory::replacesTheFileAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("laufwerke.state"));
    writeFile(path, "# alt\nD 2026-01-01 uuid:alt\n");
    // A reader that holds the old file open keeps reading the old file whole: the new one is renamed over it.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));

    LetterMemory memory;
    memory.remember(QLatin1Char('E'), QStringLiteral("uuid:neu"), someDay);
    LetterMemoryFile(path).write(memory, {}, someDay);
    QCOMPARE(reader.readAll(), QByteArray("# alt\nD 2026-01-01 uuid:alt\n"));
    int unreadable = -1;
    // Read by name, the file now holds only the new memory.
    QCOMPARE(LetterMemory::fromText(readFile(path), unreadable), memory);
    // Only the one file is left in the folder, hidden files included, so the write leaves no
    // temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"laufwerke.state"});
}

void TestLetterMemory::unwritableFolderIsAnError()
{
    QTemporaryDir dir;
    // The folder "fehlt" is never created, so the write has nowhere to put its file.
    const LetterMemoryFile file(dir.filePath(QStringLiteral("fehlt/laufwerke.state")));
    try {
        // write must throw PlattwartError; returning normally fails the test.
        file.write(LetterMemory(), {}, someDay);
        QFAIL("writing into a missing folder succeeded");
    } catch (const PlattwartError &error) {
        // The message starts with a fixed German sentence and must name the file's path.
        QVERIFY2(error.message().startsWith(QStringLiteral("Die Laufwerksbuchstaben konnten nicht in „")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(file.path()), qPrintable(error.message()));
    }
}

void TestLetterMemory::mergesWhatAnotherRunChanged_data()
{
    QTest::addColumn<QString>("base");     // what this run read
    QTest::addColumn<QString>("own");      // what it keeps
    QTest::addColumn<QString>("current");  // what the file holds when it writes
    QTest::addColumn<QString>("merged");

    // F c is only in the file, so another run added it and it is kept beside this run's D and E.
    QTest::newRow("another run saw a new disk")
        << "D 2026-12-10 a" << "D 2026-12-16 a, E 2026-12-16 b" << "D 2026-12-10 a, F 2026-12-16 c"
        << "D 2026-12-16 a, E 2026-12-16 b, F 2026-12-16 c";
    // Since the base was read, this run gave E to b and the file gave E to c; the file's E c is
    // kept and b is dropped.
    QTest::newRow("both gave one letter: the letter written first stays")
        << "D 2026-12-10 a" << "D 2026-12-16 a, E 2026-12-16 b" << "D 2026-12-10 a, E 2026-12-16 c"
        << "D 2026-12-16 a, E 2026-12-16 c";
    // The file moved b to F, so this run's E b gives way to F b.
    QTest::newRow("another run gave a file system another letter")
        << "D 2026-12-10 a" << "D 2026-12-16 a, E 2026-12-16 b" << "D 2026-12-10 a, F 2026-12-16 b"
        << "D 2026-12-16 a, F 2026-12-16 b";
    // The file still equals the base, so this run's own entries are written as they stand.
    QTest::newRow("what nobody else changed is as this run keeps it")
        << "D 2026-12-10 a, E 2026-12-01 x" << "D 2026-12-16 a, E 2026-12-16 y" << "D 2026-12-10 a, E 2026-12-01 x"
        << "D 2026-12-16 a, E 2026-12-16 y";
    // D and E each keep the later of this run's day and the file's day, 12-16 in both.
    QTest::newRow("the later day of one file system stays")
        << "D 2026-12-01 a, E 2026-12-01 b" << "D 2026-12-16 a, E 2026-12-10 b" << "D 2026-12-10 a, E 2026-12-16 b"
        << "D 2026-12-16 a, E 2026-12-16 b";
    // G's day lies more than 90 days before someDay, so it is dropped although only the file has
    // it.
    QTest::newRow("a letter no longer held is not taken")
        << "" << "D 2026-12-16 a" << "G 2026-01-01 z" << "D 2026-12-16 a";
    // With nothing read before, the file's D counts as another run's change and is taken.
    QTest::newRow("nothing read before") << "" << "" << "D 2026-12-16 a" << "D 2026-12-16 a";
}

void TestLetterMemory::mergesWhatAnotherRunChanged()
{
    QFETCH(QString, base);
    QFETCH(QString, own);
    QFETCH(QString, current);
    QFETCH(QString, merged);
    LetterMemory memory = memoryOf(own);
    memory.mergeChanges(memoryOf(base), memoryOf(current), someDay);
    QCOMPARE(memory.toText(), memoryOf(merged).toText());
}

void TestLetterMemory::readsOnlyARegularFileOfSaneSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    const QString noFile = QStringLiteral("ist keine gewöhnliche Datei");
    // A reader that waited for a writer or read without end would hang the test until its CTest timeout.
    QTest::newRow("FIFO without a writer") << "fifo" << noFile;
    QTest::newRow("link to /dev/zero") << "zero" << noFile;
    QTest::newRow("folder") << "folder" << noFile;
    QTest::newRow("sparse file of 4 GiB") << "sparse" << QStringLiteral("ist zu groß (mehr als 1048576 Bytes)");
    QTest::newRow("1 MiB, comments padding a letter") << "full" << QString();
}

void TestLetterMemory::readsOnlyARegularFileOfSaneSize()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("laufwerke.state"));
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("fifo")) {
        QVERIFY(filenodes::makeFifo(path));
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("sparse")) {
        writeFile(path, "D 2026-12-16 uuid:a\n");
        // Truncating to 4 GiB makes a sparse file far above the limit without writing the data.
        QCOMPARE(::truncate(name.constData(), 4LL << 30), 0);
    } else {
        const QByteArray line("D 2026-12-16 uuid:a\n");
        // A '#' and a newline around maxBytes - 22 'x' make a comment of maxBytes - 20 bytes; with
        // the 20-byte entry line the file is exactly maxBytes, which must still be read.
        const QByteArray padding = '#' + QByteArray(int(LetterMemoryFile::maxBytes) - line.size() - 2, 'x') + '\n';
        writeFile(path, padding + line);
        QCOMPARE(QFileInfo(path).size(), LetterMemoryFile::maxBytes);
    }
    const LetterMemoryFile::Reading reading = LetterMemoryFile(path).read();
    QCOMPARE(reading.problem, problem);
    // A refused file gives an empty memory; the full file gives its one letter.
    QCOMPARE(reading.memory.letters().size(), problem.isEmpty() ? 1 : 0);
}

void TestLetterMemory::replacesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("linkStays");
    // A FIFO at the path, or a link to a FIFO or device, is replaced by a regular file, and the
    // node behind it is left as it was.
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a FIFO") << "link to fifo" << false;
    QTest::newRow("link to a device") << "link to device" << false;
    // A link to a regular file, or to a name that does not exist yet, is kept and written through,
    // so the target holds the new memory.
    QTest::newRow("link to a file elsewhere") << "link to file" << true;
    QTest::newRow("link to a new name") << "link to new name" << true;
}

void TestLetterMemory::replacesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, linkStays);
    // Making a device node needs root, so this row is skipped for other users.
    if (kind == QLatin1String("link to device") && geteuid() != 0)
        QSKIP("only root may make a device node");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("laufwerke.state"));
    const QString node = dir.filePath(QStringLiteral("knoten"));
    if (kind == QLatin1String("fifo"))
        QVERIFY(filenodes::makeFifo(path));
    if (kind == QLatin1String("link to fifo"))
        QVERIFY(filenodes::makeFifo(node));
    if (kind == QLatin1String("link to device"))
        QVERIFY(filenodes::makeDevice(node));
    if (kind == QLatin1String("link to file"))
        writeFile(node, "# alt\nD 2026-12-01 uuid:alt\n");
    // The link holds the relative name knoten, so it resolves inside the temporary folder.
    if (kind.startsWith(QLatin1String("link")))
        QVERIFY(QFile::link(QStringLiteral("knoten"), path));
    // Describing the node before the write lets the test check afterwards that the write did not
    // touch it.
    const QString nodeBefore = filenodes::description(node);

    LetterMemory memory;
    memory.remember(QLatin1Char('E'), QStringLiteral("uuid:neu"), someDay);
    LetterMemoryFile(path).write(memory, {}, someDay);
    const LetterMemoryFile::Reading reading = LetterMemoryFile(path).read();
    QCOMPARE(reading.problem, QString());
    QCOMPARE(QFileInfo(path).isSymLink(), linkStays);
    if (linkStays) {
        // Read through its own path, the target must hold what was read through the link.
        QCOMPARE(LetterMemoryFile(node).read().memory, reading.memory);
    } else {
        QCOMPARE(filenodes::description(node), nodeBefore);
    }
    QVERIFY(reading.memory.letters().contains(QLatin1Char('E')));
}

// Runs that write at once, each with a letter of its own that the others never saw, keep every letter.
void TestLetterMemory::concurrentWritesKeepEveryLetter()
{
    QTemporaryDir dir;
    const LetterMemoryFile file(dir.filePath(QStringLiteral("laufwerke.state")));
    std::vector<std::thread> runs;
    // 23 letters, one thread each; every thread writes only its own letter, 20 times, so a final
    // file holding all of them shows each write merged what the file already held.
    const QString letters = QStringLiteral("DEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QChar letter : letters) {
        // The file object is shared by reference across threads, and only its const members write
        // and read.
        runs.emplace_back([&file, letter] {
            LetterMemory own;
            own.remember(letter, QStringLiteral("uuid:") + letter, someDay);
            for (int round = 0; round < 20; ++round)
                file.write(own, {}, someDay);
        });
    }
    for (std::thread &run : runs)
        run.join();
    QString kept;
    for (const QChar letter : file.read().memory.letters().keys())
        kept += letter;
    // The comparison needs the keys in the same alphabetical order as the letters string.
    QCOMPARE(kept, letters);
}

QTEST_GUILESS_MAIN(TestLetterMemory)
#include "tst_lettermemory.moc"
