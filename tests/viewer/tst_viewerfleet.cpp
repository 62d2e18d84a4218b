#include "fleetdatabase.h"
#include "overviewfleet.h"
#include "viewerfixture.h"
#include "viewerconnection.h"
#include "viewerfleet.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What the viewer's windows ask of the fleet, without a window: each overview judged by the thresholds
// read anew, the upgrade hint of an earlier schema given once.
class TestViewerFleet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thresholdsReadForEachOverview();
    void upgradeHintOnce_data() { FleetDatabase::addRows(); }
    void upgradeHintOnce();
};

namespace {

QString statusOf(const std::vector<OverviewRow> &rows, const QString &machine, const QString &letter)
{
    for (const OverviewRow &row : rows) {
        if (row.latest.server == machine && row.latest.letter == letter)
            return Thresholds::statusText(row.status);
    }
    return {};
}

bool append(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(text) == text.size();
}

} // namespace

void TestViewerFleet::thresholdsReadForEachOverview()
{
    ViewerFixture data(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
    ViewerConnection connection(data.connection, data.iniPath);
    ViewerFleet fleet(connection, data.iniPath);
    QSignalSpy read(&fleet, &ViewerFleet::thresholdsRead);

    std::vector<OverviewRow> rows;
    QVERIFY_THROWS_NO_EXCEPTION(rows = fleet.overview(overviewfleet::referenceDay));
    QCOMPARE(statusOf(rows, "gamma", "C"), QStringLiteral("veraltet"));
    QCOMPARE(read.size(), 1);

    // A corrected file counts at the next overview, and the grid hears of it.
    QVERIFY(append(data.iniPath, "\n[Schwellen gamma]\nAlter=14\n"));
    QVERIFY_THROWS_NO_EXCEPTION(rows = fleet.overview(overviewfleet::referenceDay));
    QCOMPARE(statusOf(rows, "gamma", "C"), QStringLiteral("OK"));
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.last().first().value<Thresholds>().limits("gamma", "C").staleDays, 14);

    // A malformed one refuses the overview rather than judging by other limits.
    QVERIFY(append(data.iniPath, "\n[Schwellen]\nWarnung 99 %\n"));
    QVERIFY(!TestDatabase::thrownMessage([&] { fleet.overview(overviewfleet::referenceDay); }).isNull());
    QCOMPARE(read.size(), 2);
}

void TestViewerFleet::upgradeHintOnce()
{
    FleetDatabase data;
    PLATTWART_REQUIRE_TEST_DATABASE(data.fixture);
    QTemporaryDir folder;
    const QString iniPath = data.fixture.writeIni(folder.path());
    ViewerConnection connection(data.connection, iniPath);
    ViewerFleet fleet(connection, iniPath);
    QSignalSpy hints(&fleet, &ViewerFleet::upgradeHint);
    for (int time = 0; time < 3; ++time)
        QVERIFY_THROWS_NO_EXCEPTION(fleet.overview(overviewfleet::referenceDay));
    QCOMPARE(hints.size(), data.driveTable ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestViewerFleet)
#include "tst_viewerfleet.moc"
