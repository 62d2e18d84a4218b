/*
 * Checks the privileges that the roles script gives plattwart_recorder and plattwart_viewer on a
 * PostgreSQL database: the statements a role needs must succeed, and every other statement must
 * fail with "permission denied". initTestCase builds a single fixture that the other tests share,
 * runs the roles script on it and stores one machine with one drive row. Each privileges row then
 * runs as its role inside a transaction that is rolled back, so no row sees what an earlier row
 * wrote. rerunRestoresTheRights widens the rights, runs the script again and checks that it takes
 * the extra rights back.
 */
#include "testdatabase.h"

#include <QFile>
#include <QtTest>

#include <memory>

// The roles of a shared PostgreSQL database: each may do what its program needs and the server refuses
// everything else. Statements run as the role through SET ROLE on a fresh database.
class TestPostgresqlRoles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void privileges_data();
    void privileges();
    void rerunRestoresTheRights();

private:
    // Reads the script from the path in PLATTWART_ROLES_SCRIPT and runs it through the fixture; if
    // the file cannot be opened, it returns false with the file's error in output.
    bool runRolesScript(QString &output) const;
    // Returns whether the statement succeeded, with the command-line output in output.
    bool runAs(const QString &role, const QString &statement, QString &output) const;

    // Created in initTestCase and released in cleanupTestCase; every test uses this one database.
    std::unique_ptr<TestDatabase> m_fixture;
};

bool TestPostgresqlRoles::runRolesScript(QString &output) const
{
    QFile script(QStringLiteral(PLATTWART_ROLES_SCRIPT));
    if (!script.open(QIODevice::ReadOnly)) {
        output = script.errorString();
        return false;
    }
    return m_fixture->runCli(QString::fromUtf8(script.readAll()), output);
}

// The statement runs in a transaction that is rolled back, so the rows stay as initTestCase made them.
bool TestPostgresqlRoles::runAs(const QString &role, const QString &statement, QString &output) const
{
    // arg(role, statement) fills both placeholders in one pass, so a "%" inside the statement is
    // not taken for a placeholder; the statement may itself contain RESET ROLE and further
    // statements.
    return m_fixture->runCli(QStringLiteral("BEGIN; SET ROLE %1; %2; ROLLBACK;").arg(role, statement), output);
}

void TestPostgresqlRoles::initTestCase()
{
    m_fixture = std::make_unique<TestDatabase>(Database::Engine::PostgreSQL);
    PLATTWART_REQUIRE_TEST_DATABASE(*m_fixture);
    QString output;
    QVERIFY2(runRolesScript(output), qPrintable(output));
    // These statements run as the fixture's own user, not as a role; the drive row uses ServerID
    // 1, the ID that 'pc1' gets as the first machine on a fresh database.
    QVERIFY2(m_fixture->runCli(QStringLiteral(
                 "INSERT INTO Server (Server) VALUES ('pc1');"
                 "INSERT INTO Laufwerke VALUES (1, DATE '2008-03-07', TIME '08:15:00', 'C', 1000, 400)"),
                 output),
             qPrintable(output));
}

void TestPostgresqlRoles::cleanupTestCase()
{
    m_fixture.reset();
}

void TestPostgresqlRoles::privileges_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");

    const QString recorder = QStringLiteral("plattwart_recorder");
    const QString viewer = QStringLiteral("plattwart_viewer");
    // The drive row is for the 8th, a day after the stored row, and its free value of 390 is what
    // the trigger check below looks for.
    const QString addDrive = QStringLiteral(
        "INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei) "
        "VALUES (1, DATE '2008-03-08', TIME '08:15:00', 'C', 1000, 390)");

    // What the recorder does on every run.
    QTest::newRow("recorder looks up its machine")
        << recorder << QStringLiteral("SELECT ID FROM Server WHERE Server = 'pc1'") << true;
    QTest::newRow("recorder adds its machine")
        << recorder << QStringLiteral("INSERT INTO Server (Server) VALUES ('pc2') RETURNING ID") << true;
    QTest::newRow("recorder adds drive rows") << recorder << addDrive << true;
    // Stored rows belong to the database.
    QTest::newRow("recorder renames a machine")
        << recorder << QStringLiteral("UPDATE Server SET Server = 'x'") << false;
    QTest::newRow("recorder deletes a machine") << recorder << QStringLiteral("DELETE FROM Server") << false;
    QTest::newRow("recorder changes drive rows")
        << recorder << QStringLiteral("UPDATE Laufwerke SET Frei = 0") << false;
    QTest::newRow("recorder deletes drive rows") << recorder << QStringLiteral("DELETE FROM Laufwerke") << false;
    QTest::newRow("recorder empties the table") << recorder << QStringLiteral("TRUNCATE Laufwerke") << false;
    QTest::newRow("recorder reads other machines' drives")
        << recorder << QStringLiteral("SELECT count(*) FROM Laufwerke") << false;
    QTest::newRow("recorder resets the ID counter")
        << recorder << QStringLiteral("SELECT setval(pg_get_serial_sequence('server', 'id'), 1)") << false;
    QTest::newRow("recorder creates a table") << recorder << QStringLiteral("CREATE TABLE t (x integer)") << false;
    // The drive table follows the recorder's rows through the trigger alone.
    QTest::newRow("recorder's row reaches the drive table")
        << recorder << addDrive + QStringLiteral("; RESET ROLE; DO $$ BEGIN IF (SELECT Frei FROM Laufwerksstand) <> 390"
                                                 " THEN RAISE 'Laufwerksstand not updated'; END IF; END $$")
        << true;
    QTest::newRow("recorder reads the drive table")
        << recorder << QStringLiteral("SELECT count(*) FROM Laufwerksstand") << false;
    QTest::newRow("recorder writes the drive table")
        << recorder << QStringLiteral("UPDATE Laufwerksstand SET Frei = 0") << false;
    QTest::newRow("recorder deletes from the drive table")
        << recorder << QStringLiteral("DELETE FROM Laufwerksstand") << false;
    QTest::newRow("recorder reads what the drive table is computed from")
        << recorder << QStringLiteral("SELECT count(*) FROM Laufwerksstand_Berechnet") << false;
    QTest::newRow("recorder reads the days' last recordings")
        << recorder << QStringLiteral("SELECT count(*) FROM Laufwerke_Tagesstand") << false;
    QTest::newRow("recorder recomputes a drive")
        << recorder << QStringLiteral("SELECT Laufwerksstand_Neu('{1}', '{C}', '{2024-06-01}', true)") << false;
    // Its drives' kept forecasts through the two functions alone, only for the days its transaction wrote.
    const QString keep = QStringLiteral("SELECT Prognose_Behalten(1, t.Laufwerk, t.Datum, t.Tage, 1, 1, NULL, 0, 0, 0,"
                                        " NULL, NULL, NULL, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL)"
                                        " FROM Prognose_Tage(1) t");
    // Counts the kept forecasts as the owner after RESET ROLE and raises an error if the count
    // differs from the expected number.
    const QString keptRows = QStringLiteral("; RESET ROLE; DO $$ BEGIN IF (SELECT count(*) FROM Prognosen) <> %1"
                                            " THEN RAISE 'Prognosen holds another count'; END IF; END $$");
    // With a drive row written in the same transaction, exactly one forecast is kept.
    QTest::newRow("recorder keeps its drive's forecast")
        << recorder << addDrive + QStringLiteral("; ") + keep + keptRows.arg(1) << true;
    // Without a row written in this transaction, Prognose_Tage(1) returns nothing, so no forecast
    // is kept; the stored row from initTestCase came from another transaction.
    QTest::newRow("recorder reads no days its transaction did not write")
        << recorder << keep + keptRows.arg(0) << true;
    // A direct call with a day and Tage value not taken from Prognose_Tage succeeds but keeps
    // nothing, as the expected count of 0 shows.
    QTest::newRow("recorder keeps no forecast for other days")
        << recorder << addDrive + QStringLiteral("; SELECT Prognose_Behalten(1, 'C', DATE '2008-03-08', '0:1', 1, 1,"
                                                 " NULL, 0, 0, 0, NULL, NULL, NULL, 0, 0, 0, 0, 0,"
                                                 " NULL, NULL, NULL, NULL)") + keptRows.arg(0)
        << true;
    QTest::newRow("recorder reads the kept forecasts")
        << recorder << QStringLiteral("SELECT count(*) FROM Prognosen") << false;
    QTest::newRow("recorder writes a kept forecast")
        << recorder << QStringLiteral("INSERT INTO Prognosen VALUES (1, 'C', DATE '2008-03-07', 1, 1, NULL, 0, 0, 0,"
                                      " NULL, NULL, NULL, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL)") << false;
    QTest::newRow("recorder deletes the kept forecasts")
        << recorder << QStringLiteral("DELETE FROM Prognosen") << false;
    QTest::newRow("recorder clears the kept forecasts by hand")
        << recorder << QStringLiteral("SELECT Prognosen_Leeren()") << false;
    // The file counts: added beside the recording, nothing more.
    const QString addCounts = QStringLiteral("INSERT INTO Dateizahlen (ServerID, Datum, Zeit, Laufwerk, Dateien, DateienFrei)"
                                             " VALUES (1, DATE '2008-03-08', TIME '08:15:00', 'C', 64, 0)");
    // File counts are added in the same transaction as their drive row.
    QTest::newRow("recorder adds file counts") << recorder << addDrive + QStringLiteral("; ") + addCounts << true;
    QTest::newRow("recorder reads file counts")
        << recorder << QStringLiteral("SELECT count(*) FROM Dateizahlen") << false;
    QTest::newRow("recorder changes file counts")
        << recorder << QStringLiteral("UPDATE Dateizahlen SET DateienFrei = 0") << false;
    QTest::newRow("recorder deletes file counts") << recorder << QStringLiteral("DELETE FROM Dateizahlen") << false;
    QTest::newRow("recorder changes the schema version")
        << recorder << QStringLiteral("UPDATE Schemaversion SET Version = 1") << false;
    // The viewer's day query, and nothing that writes.
    QTest::newRow("viewer reads a day")
        << viewer
        << QStringLiteral("SELECT s.Server, l.Laufwerk, l.Frei FROM Server s JOIN Laufwerke l ON l.ServerID = s.ID "
                          "WHERE l.Datum = DATE '2008-03-07'")
        << true;
    QTest::newRow("viewer reads the drive table")
        << viewer << QStringLiteral("SELECT s.Server, l.Frei, l.Tage FROM Server s JOIN Laufwerksstand l ON l.ServerID = s.ID")
        << true;
    QTest::newRow("viewer reads the schema version") << viewer << QStringLiteral("SELECT Version FROM Schemaversion") << true;
    QTest::newRow("viewer reads the kept forecasts")
        << viewer << QStringLiteral("SELECT count(*) FROM Prognosen") << true;
    // The viewer may keep forecasts for the drives and days that it reads from the drive table.
    QTest::newRow("viewer keeps a forecast for the days it read")
        << viewer << QStringLiteral("SELECT Prognose_Behalten(s.ServerID, s.Laufwerk, s.Datum, s.Tage, 1, 1, NULL, 0,"
                                    " 0, 0, NULL, NULL, NULL, 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL) FROM Laufwerksstand s")
        << true;
    QTest::newRow("viewer reads file counts") << viewer << QStringLiteral("SELECT count(*) FROM Dateizahlen") << true;
    QTest::newRow("viewer adds file counts") << viewer << addCounts << false;
    QTest::newRow("viewer deletes the kept forecasts") << viewer << QStringLiteral("DELETE FROM Prognosen") << false;
    // Prognose_Tage is refused to the viewer, whose Prognose_Behalten calls take their days from
    // the drive table instead.
    QTest::newRow("viewer reads the recorder's days") << viewer << QStringLiteral("SELECT * FROM Prognose_Tage(1)") << false;
    QTest::newRow("viewer writes the drive table")
        << viewer << QStringLiteral("UPDATE Laufwerksstand SET Frei = 0") << false;
    QTest::newRow("viewer adds a machine")
        << viewer << QStringLiteral("INSERT INTO Server (Server) VALUES ('pc2')") << false;
    QTest::newRow("viewer adds drive rows") << viewer << addDrive << false;
    QTest::newRow("viewer changes drive rows") << viewer << QStringLiteral("UPDATE Laufwerke SET Frei = 0") << false;
    QTest::newRow("viewer deletes machines") << viewer << QStringLiteral("DELETE FROM Server") << false;
}

void TestPostgresqlRoles::privileges()
{
    QFETCH(QString, role);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);

    QString output;
    const bool ran = runAs(role, statement, output);
    // An allowed statement must succeed; the output is shown when it does not.
    if (allowed) {
        QVERIFY2(ran, qPrintable(output));
    } else {
        // A refused statement must fail with "permission denied", so a failure for another reason,
        // such as a syntax error, does not pass as a refusal.
        QVERIFY2(!ran, "the server allowed it");
        QVERIFY2(output.contains(QLatin1String("permission denied")), qPrintable(output));
    }
}

void TestPostgresqlRoles::rerunRestoresTheRights()
{
    QString output;
    // These grants run outside runAs, so they are committed and stay until the script is run
    // again.
    QVERIFY2(m_fixture->runCli(QStringLiteral("GRANT UPDATE, DELETE ON Laufwerke TO plattwart_recorder;"
                                              "GRANT INSERT ON Server TO plattwart_viewer"),
                               output),
             qPrintable(output));

    // Running the roles script a second time must succeed on a database that already has its
    // roles.
    QVERIFY2(runRolesScript(output), qPrintable(output));

    QVERIFY2(m_fixture->runCli(QStringLiteral(
                 "SELECT has_table_privilege('plattwart_recorder', 'laufwerke', 'UPDATE'),"
                 "       has_table_privilege('plattwart_recorder', 'laufwerke', 'DELETE'),"
                 "       has_table_privilege('plattwart_viewer', 'server', 'INSERT'),"
                 "       has_table_privilege('plattwart_recorder', 'laufwerke', 'INSERT'),"
                 "       has_table_privilege('plattwart_viewer', 'laufwerke', 'SELECT')"),
                 output),
             qPrintable(output));
    // The three rights granted above are gone, while the recorder keeps INSERT and the viewer
    // keeps SELECT on the drive rows.
    QCOMPARE(output, QStringLiteral("f|f|f|t|t"));
}

QTEST_GUILESS_MAIN(TestPostgresqlRoles)
#include "tst_postgresqlroles.moc"
