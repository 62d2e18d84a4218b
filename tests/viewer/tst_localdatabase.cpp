/*
 * Runs a prepared build end to end in a temporary folder. PreparedBuild copies the built recorder
 * into a recorder subfolder, runs the preparation script on the folder and runs the recorder, each
 * as a child process. It then reads the resulting database through the sqlite3 command-line tool.
 * The viewer is built in-process from the prepared viewer ini. Each test makes its own
 * PreparedBuild and must check isReady and run prepare before record, since prepare creates the
 * ini files and database.
 */
#include "tfanzeige.h"
#include "boxcloser.h"
#include "daymodel.h"
#include "tools.h"

#include <QApplication>
#include <QDateEdit>
#include <QProcess>
#include <QTableView>
#include <QtTest>

// A build's programs after scripts/local-database.sh: the recorder records, and the viewer, started from
// its own folder, shows that day without further steps.
class TestLocalDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void viewerShowsTheRecordedDay();
    void preparingAgainKeepsTheFiles();
    void reportFindsTheDatabaseToo();
};

namespace {

// exitCode stays -1 unless the process ended normally within the time limit, so a check for 0
// fails on a timeout or crash.
struct Run
{
    int exitCode = -1;
    QString errorOutput;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The children get the test's environment without the display variables and the Qt platform
    // choice.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    // The limit is 120000 ms, two minutes; standard error is read even after a failure, to be
    // shown in the check's message.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A build folder holding the recorder where the build puts it, prepared by the script.
class PreparedBuild
{
public:
    // The copy must succeed for isReady to be true; QFile::copy fails if the source is missing or
    // the target already exists.
    PreparedBuild()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("recorder"));
        m_ready = QFile::copy(QStringLiteral(PLATTWART_PROGRAM), path(QStringLiteral("recorder/plattwart")));
    }

    QString path(const QString &relative) const { return m_folder.filePath(relative); }
    // The script gets the build folder as its only argument.
    Run prepare() const { return run(QStringLiteral(LOCAL_DATABASE_SCRIPT), {m_folder.path()}); }
    Run record() const { return run(path(QStringLiteral("recorder/plattwart")), {}); }
    bool isReady() const { return m_ready; }

    QByteArray contents(const QString &relative) const
    {
        QFile file(path(relative));
        // A file that cannot be opened reads as an empty array, so a comparison with the expected
        // contents fails.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Returns sqlite3's trimmed standard output for the recorder's database; if the tool cannot
    // run, the text is empty and a count reads as 0.
    QString sqlite(const QString &sql) const
    {
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path(QStringLiteral("recorder/plattwart.db")), sql});
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
};

} // namespace

void TestLocalDatabase::viewerShowsTheRecordedDay()
{
    PreparedBuild build;
    QVERIFY(build.isReady());
    const Run prepared = build.prepare();
    QVERIFY2(prepared.exitCode == 0, qPrintable(prepared.errorOutput));
    const Run recorded = build.record();
    QVERIFY2(recorded.exitCode == 0, qPrintable(recorded.errorOutput));
    const int rows = build.sqlite(QStringLiteral("SELECT count(*) FROM Laufwerke")).toInt();
    QVERIFY(rows > 0);

    std::unique_ptr<Tfanzeige> viewer;
    // Collects every message box shown while the viewer is constructed; value(0) yields a default
    // Box on an empty list, so the failure text can always be built.
    const QList<Box> boxes = closeBoxesDuring(
        [&] { viewer = std::make_unique<Tfanzeige>(build.path(QStringLiteral("viewer/plattwart.ini"))); });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    // The date picker opens on today, the day the recorder has just recorded.
    QCOMPARE(viewer->datum()->date(), QDate::currentDate());
    const QAbstractItemModel *grid = viewer->grid()->model();
    QCOMPARE(grid->rowCount(), rows);
    // The grid expects the computer name cut to its first 50 characters.
    QCOMPARE(grid->index(0, DayModel::Server).data().toString(), tools::ComputerNameText().left(50));
}

void TestLocalDatabase::preparingAgainKeepsTheFiles()
{
    PreparedBuild build;
    QVERIFY(build.isReady());
    const Run prepared = build.prepare();
    QVERIFY2(prepared.exitCode == 0, qPrintable(prepared.errorOutput));
    QVERIFY2(build.record().exitCode == 0, "the recorder failed");
    // Points the viewer somewhere else, so a second prepare that rewrote the file would show up in
    // the comparison.
    const QByteArray viewerIni = "[DB]\nProvider=Provider=SQLite;Data Source=/srv/andere.db\n";
    QFile edited(build.path(QStringLiteral("viewer/plattwart.ini")));
    QVERIFY(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edited.write(viewerIni);
    edited.close();
    const QByteArray recorderIni = build.contents(QStringLiteral("recorder/plattwart.ini"));
    const QString rows = build.sqlite(QStringLiteral("SELECT count(*) FROM Laufwerke"));

    const Run again = build.prepare();
    QVERIFY2(again.exitCode == 0, qPrintable(again.errorOutput));
    QCOMPARE(build.contents(QStringLiteral("viewer/plattwart.ini")), viewerIni);
    QCOMPARE(build.contents(QStringLiteral("recorder/plattwart.ini")), recorderIni);
    // An unchanged row count shows that the database was neither recreated nor emptied.
    QCOMPARE(build.sqlite(QStringLiteral("SELECT count(*) FROM Laufwerke")), rows);
}

// plattwart-report, the README's next command, reads its own "plattwart.ini" too.
void TestLocalDatabase::reportFindsTheDatabaseToo()
{
    PreparedBuild build;
    QVERIFY(build.isReady());
    const Run prepared = build.prepare();
    QVERIFY2(prepared.exitCode == 0, qPrintable(prepared.errorOutput));
    // The report's database path is relative, reaching from the report folder into the recorder
    // folder.
    QCOMPARE(build.contents(QStringLiteral("report/plattwart.ini")),
             QByteArray("[DB]\nProvider=Provider=SQLite;Data Source=../recorder/plattwart.db\n"));
}

QTEST_MAIN(TestLocalDatabase)
#include "tst_localdatabase.moc"
