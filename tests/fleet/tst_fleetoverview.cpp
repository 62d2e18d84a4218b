#include "fleetjudge.h"
#include "fleetoverview.h"
#include "inifile.h"
#include "overviewfleet.h"
#include "overviewquery.h"
#include "testdatabase.h"

#include <QTest>

// The overview's one call: the fleet's facts judged, as OverviewQuery and FleetJudge give them one by one,
// with the hint of an earlier schema.
class TestFleetOverview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judgedFacts_data();
    void judgedFacts();
};

namespace {

// "server:letter status" of each row.
QStringList judged(const std::vector<OverviewRow> &rows)
{
    QStringList texts;
    for (const OverviewRow &row : rows)
        texts << row.latest.server + QLatin1Char(':') + row.latest.laufwerk + QLatin1Char(' ')
                     + Thresholds::statusText(row.status);
    return texts;
}

} // namespace

void TestFleetOverview::judgedFacts_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<bool>("driveTable");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        QTest::addRow("%s, drive table", TestDatabase::engineName(engine)) << engine << true;
        QTest::addRow("%s, earlier schema", TestDatabase::engineName(engine)) << engine << false;
    }
}

void TestFleetOverview::judgedFacts()
{
    QFETCH(Database::Engine, engine);
    QFETCH(bool, driveTable);
    TestDatabase fixture(engine, driveTable ? TestDatabase::Schema::Current : TestDatabase::Schema::Earlier);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database db;
    db.setConnectionString(fixture.connectionString());
    PLATTWART_NO_ERROR(db.open());
    PLATTWART_NO_ERROR(overviewfleet::add(db));
    const QDate day = overviewfleet::referenceDay;
    // gamma's recorder may pause for two weeks.
    const Thresholds thresholds = Thresholds::fromIni(IniFile::fromBytes("[Schwellen gamma]\nAlter=14\n"));

    FleetOverview overview;
    PLATTWART_NO_ERROR(overview = FleetOverview::read(db, thresholds, day));
    OverviewQuery query(db);
    std::vector<OverviewRow> oneByOne;
    PLATTWART_NO_ERROR(oneByOne = FleetJudge(thresholds).judge(query.run(day), day));
    QCOMPARE(judged(overview.rows), judged(oneByOne));
    QVERIFY(judged(overview.rows).contains(QStringLiteral("gamma:C OK")));
    QCOMPARE(overview.upgradeHint, query.upgradeHint());
    QCOMPARE(overview.upgradeHint.isEmpty(), driveTable);
}

QTEST_GUILESS_MAIN(TestFleetOverview)
#include "tst_fleetoverview.moc"
