/*
 * Starts two PLATTWART_DBCLIENT processes, each recording rows for its own machine into the same
 * SQLite file. Meanwhile this process opens and closes a query on the file until both have exited.
 * The writers must exit normally with code 0 and write nothing to standard error. Every row must
 * then be present, with two servers.
 */
#include "database.h"
#include "query.h"
#include "testdatabase.h"

#include <QProcess>
#include <QtTest>

#include <memory>

// Two recorders writing into one SQLite file at the same time, while a viewer reads it, must all
// succeed: connections wait for a busy database instead of failing with "database is locked".
class TestSqliteConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoWritersAndAReader();
};

void TestSqliteConcurrency::twoWritersAndAReader()
{
    // The final check expects 2 × 400 = 800 rows in Laufwerke.
    constexpr int rowsPerWriter = 400;
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);

    // QProcess is a QObject and cannot be moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char *machine : {"rechner-a", "rechner-b"}) {
        auto writer = std::make_unique<QProcess>();
        writer->start(QStringLiteral(PLATTWART_DBCLIENT),
                      {QStringLiteral("record"), fixture.connectionString(), QString::fromLatin1(machine),
                       QString::number(rowsPerWriter)});
        QVERIFY(writer->waitForStarted());
        writers.push_back(std::move(writer));
    }

    Database viewer;
    viewer.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(viewer.open());
    Query query(viewer);
    query.setLines({QStringLiteral("SELECT ServerID, Laufwerk FROM Laufwerke")});
    int reads = 0;
    const auto running = [&] {
        return std::any_of(writers.cbegin(), writers.cend(),
                           [](const auto &w) { return w->state() != QProcess::NotRunning; });
    };
    // Each pass waits up to 5 ms on each writer, giving them time between reads, and ends once
    // neither is running.
    while (running()) {
        QVERIFY_THROWS_NO_EXCEPTION(query.open());
        query.close();
        ++reads;
        writers.front()->waitForFinished(5);
        writers.back()->waitForFinished(5);
    }

    for (const auto &writer : writers) {
        const QString errors = QString::fromUtf8(writer->readAllStandardError());
        QVERIFY2(writer->exitStatus() == QProcess::NormalExit && writer->exitCode() == 0, qPrintable(errors));
        // Any output on standard error fails the test, even with exit code 0.
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }
    QVERIFY(reads > 0);
    QString counts;
    // The expected output is servers|rows|distinct servers, i.e. "2|800|2".
    QVERIFY2(fixture.runCli(QStringLiteral("SELECT (SELECT count(*) FROM Server), count(*), count(DISTINCT ServerID) "
                                           "FROM Laufwerke"), counts), qPrintable(counts));
    QCOMPARE(counts, QStringLiteral("2|%1|2").arg(2 * rowsPerWriter));
}

QTEST_GUILESS_MAIN(TestSqliteConcurrency)
#include "tst_sqliteconcurrency.moc"
