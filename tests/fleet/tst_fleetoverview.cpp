#include "fleetdatabase.h"
#include "fleetjudge.h"
#include "fleetoverview.h"
#include "inifile.h"
#include "overviewfleet.h"
#include "overviewquery.h"

#include <QTest>

// The overview's one call: the fleet's facts judged, as OverviewQuery and FleetJudge give them one by one,
// with the hint of an earlier schema.
class TestFleetOverview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void judgedFacts_data() { FleetDatabase::addRows(); }
    void judgedFacts();
};

namespace {

// "server:letter status" of each row.
QStringList judged(const std::vector<OverviewRow> &rows)
{
    QStringList texts;
    for (const OverviewRow &row : rows)
        texts << row.latest.server + QLatin1Char(':') + row.latest.letter + QLatin1Char(' ')
                     + Thresholds::statusText(row.status);
    return texts;
}

} // namespace

void TestFleetOverview::judgedFacts()
{
    FleetDatabase data;
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
    Database &db = data.connection;
    const QDate day = overviewfleet::referenceDay;
    // gamma's recorder may pause for two weeks.
    const Thresholds thresholds = Thresholds::fromIni(IniFile::fromBytes("[Schwellen gamma]\nAlter=14\n"));

    FleetOverview overview;
    QVERIFY_THROWS_NO_EXCEPTION(overview = FleetOverview::read(db, thresholds, day));
    OverviewQuery query(db);
    std::vector<OverviewRow> oneByOne;
    QVERIFY_THROWS_NO_EXCEPTION(oneByOne = FleetJudge(thresholds).judge(query.run(day), day));
    QCOMPARE(judged(overview.rows), judged(oneByOne));
    QVERIFY(judged(overview.rows).contains(QStringLiteral("gamma:C OK")));
    QCOMPARE(overview.upgradeHint, query.upgradeHint());
    QCOMPARE(overview.upgradeHint.isEmpty(), data.driveTable);
}

QTEST_GUILESS_MAIN(TestFleetOverview)
#include "tst_fleetoverview.moc"
