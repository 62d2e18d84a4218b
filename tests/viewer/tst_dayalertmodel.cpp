/*
 * Tests DayAlertModel as a proxy over a DayModel. The proxy adds a background colour to the share
 * column from thresholds, and a forecast tooltip to every cell of a row, while display texts pass
 * through unchanged. The colour tests load a single row and read only the Prozent cell. The
 * tooltip test fills a database with recordings, then reads forecasts with DayForecasts::read for
 * exactly the rows handed to the DayModel. It covers both orders: rows first, then forecasts, and
 * new rows after forecasts, which clear them. Forecasts are read once, so later recordings and
 * even a closed database leave the shown tooltips as they were.
 */
#include "alertcolours.h"
#include "dayalertmodel.h"
#include "dayforecasts.h"
#include "daymodel.h"
#include "inifile.h"
#include "recordings.h"
#include "testdatabase.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>

namespace {

// The day that every row and recording shares; forecast dates are counted from it, so 10 days
// later is 10.07.2024.
const QDate picked(2024, 6, 30);

// The share is passed in as given, not computed from the 1000 MB capacity and 100 MB free, so the
// colour depends on the share argument alone.
DayRow row(const QString &machine, const QString &letter, std::optional<double> share)
{
    return DayRow{machine, picked, QTime(6, 0), letter, 1000, 100, share, std::nullopt};
}

} // namespace

class TestDayAlertModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lowShareColours_data();
    void lowShareColours();
    void freeSpaceBeyond32Bits_data();
    void freeSpaceBeyond32Bits();
    void forecastTooltip_data() { TestDatabase::addEngineRows(); }
    void forecastTooltip();
};

void TestDayAlertModel::lowShareColours_data()
{
    QTest::addColumn<std::optional<double>>("share");
    QTest::addColumn<QVariant>("colour");

    const QVariant red = alertcolours::critical();
    const QVariant amber = alertcolours::warning();
    // The expected boundaries are red below 10 %, amber from 10 % up to but not including 20 %,
    // and no colour from 20 % on or when there is no share.
    QTest::newRow("nothing free") << std::optional<double>(0.0) << red;
    QTest::newRow("just below 10 %") << std::optional<double>(9.99) << red;
    QTest::newRow("exactly 10 %") << std::optional<double>(10.0) << amber;
    QTest::newRow("just below 20 %") << std::optional<double>(19.99) << amber;
    QTest::newRow("exactly 20 %") << std::optional<double>(20.0) << QVariant();
    QTest::newRow("half free") << std::optional<double>(50.0) << QVariant();
    QTest::newRow("no share (capacity 0 or NULL)") << std::optional<double>() << QVariant();
}

void TestDayAlertModel::lowShareColours()
{
    QFETCH(std::optional<double>, share);
    QFETCH(QVariant, colour);

    DayModel day;
    day.setRows({row("alpha", "C", share)});
    DayAlertModel alerts;
    alerts.setSourceModel(&day);

    QCOMPARE(alerts.index(0, DayModel::Prozent).data(Qt::BackgroundRole), colour);
    // Only the share cell may carry a colour, and each display text must equal the source model's
    // text for that column.
    for (int column = 0; column < DayModel::ColumnCount; ++column) {
        const QModelIndex index = alerts.index(0, column);
        if (column != DayModel::Prozent)
            QVERIFY(!index.data(Qt::BackgroundRole).isValid());
        QCOMPARE(index.data(Qt::DisplayRole), day.index(0, column).data(Qt::DisplayRole));
    }
}

void TestDayAlertModel::freeSpaceBeyond32Bits_data()
{
    QTest::addColumn<qint64>("freeMb");
    QTest::addColumn<QVariant>("colour");

    // 15 % of 20 000 000 000 MB: the amount of "20 %; 50000 MB" is far from reached.
    QTest::newRow("3 000 000 000 MB free") << Q_INT64_C(3000000000) << QVariant();
    // 40000 MB is below the 50000 MB amount, so the 15 % share now warns; at 3 000 000 000 MB,
    // above the signed 32-bit maximum of 2 147 483 647, it must still compare as far above 50000.
    QTest::newRow("below the amount") << Q_INT64_C(40000) << QVariant(alertcolours::warning());
}

void TestDayAlertModel::freeSpaceBeyond32Bits()
{
    QFETCH(qint64, freeMb);
    QFETCH(QVariant, colour);

    DayModel day;
    day.setRows({DayRow{"archiv", picked, QTime(6, 0), "P", Q_INT64_C(20000000000), freeMb, 15.0, std::nullopt}});
    DayAlertModel alerts;
    alerts.setSourceModel(&day);
    // Thresholds read from INI text replace the defaults that lowShareColours relies on.
    alerts.setThresholds(Thresholds::fromIni(IniFile::fromBytes("[Schwellen]\nWarnung=20 %; 50000 MB\n")));
    QCOMPARE(alerts.index(0, DayModel::Prozent).data(Qt::BackgroundRole), colour);
}

void TestDayAlertModel::forecastTooltip()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    Recordings recordings(db);
    // C falls by 10 MB a day from 190 MB to 100 MB on the picked day, so 100 / 10 gives full in 10
    // days; D stays at 500 MB and shows no decline.
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "C", picked.addDays(-9), picked, 1000, 190, -10));
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("alpha", "D", picked.addDays(-9), picked, 1000, 500, 0));

    DayModel day;
    DayAlertModel alerts;
    alerts.setSourceModel(&day);
    const std::vector<DayRow> rows = {row("alpha", "C", 10.0), row("alpha", "D", 50.0)};
    day.setRows(rows);
    // Rows without forecasts carry no tooltip.
    QVERIFY(!alerts.index(0, DayModel::Server).data(Qt::ToolTipRole).isValid());
    // The spy starts after setRows, so it counts only what setForecasts emits: one dataChanged
    // whose third argument, the roles, holds just ToolTipRole.
    QSignalSpy changed(&alerts, &QAbstractItemModel::dataChanged);
    alerts.setForecasts(DayForecasts::read(db, rows, picked));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{Qt::ToolTipRole});

    // The forecast and, on a line of its own, what it rests on.
    const QString fallingText = QStringLiteral("Prognose: voraussichtlich voll am 10.07.2024 (in 10 Tagen)\nTrend über 10 Tage");
    // The tooltip belongs to the whole row: Server, Prozent, Frei and Laufwerk all show the same
    // text.
    QCOMPARE(alerts.index(0, DayModel::Server).data(Qt::ToolTipRole).toString(), fallingText);
    QCOMPARE(alerts.index(0, DayModel::Prozent).data(Qt::ToolTipRole).toString(), fallingText);
    QCOMPARE(alerts.index(1, DayModel::Frei).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Prognose: kein Rückgang\nTrend über 10 Tage"));

    // Recorded after the rows were loaded: the tooltip shows what was read with them, asking nothing.
    QVERIFY_THROWS_NO_EXCEPTION(recordings.add("alpha", "C", picked, QTime(23, 0), 1000, 0));
    // An empty drive recorded later does not change the text, because nothing is queried when the
    // tooltip is asked for.
    QCOMPARE(alerts.index(0, DayModel::Server).data(Qt::ToolTipRole).toString(), fallingText);

    // New rows drop the forecasts of the old ones; those read with them show.
    const std::vector<DayRow> full = {row("alpha", "C", 0.0)};
    day.setRows(full);
    // setRows drops the forecasts even though the drive is the same.
    QVERIFY(!alerts.index(0, DayModel::Server).data(Qt::ToolTipRole).isValid());
    alerts.setForecasts(DayForecasts::read(db, full, picked));
    // The database is closed before the tooltip is read, so the text must come from the forecasts
    // already read.
    db.close();
    QCOMPARE(alerts.index(0, DayModel::Server).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Prognose: bereits voll"));

    // A failing read shows its message in the tooltip, not a crash.
    const std::vector<DayRow> unread = {row("beta", "C", 50.0)};
    day.setRows(unread);
    // Reading from the closed database fails; the text must still start with "Prognose: " and must
    // not pass for the too-few-measurements case.
    alerts.setForecasts(DayForecasts::read(db, unread, picked));
    const QString failed = alerts.index(0, DayModel::Laufwerk).data(Qt::ToolTipRole).toString();
    QVERIFY2(failed.startsWith("Prognose: ") && failed != QStringLiteral("Prognose: zu wenige Messungen"),
             qPrintable(failed));
}

QTEST_GUILESS_MAIN(TestDayAlertModel)
#include "tst_dayalertmodel.moc"
