#include "chartdays.h"
#include "chartlayout.h"
#include "timeaxis.h"
#include "valueaxis.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(TimeAxis::Unit)

namespace {

const QDate reference(2026, 12, 17);
const QSizeF size(800, 400);

QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

ChartInput inputOf(const DriveDays &days, bool withForecast = true)
{
    ChartInput input;
    input.days = days;
    input.referenceDay = reference;
    if (withForecast)
        input.forecast = Forecast::compute(days, reference);
    return input;
}

qsizetype freePoints(const ChartLayout &layout)
{
    qsizetype count = layout.lonePoints.size();
    for (const QPolygonF &run : layout.freeRuns)
        count += run.size();
    return count;
}

// The step between ticks, as a multiple of a power of ten: 1, 2 or 5.
double stepFactor(const QList<ValueAxis::Tick> &ticks)
{
    const double step = ticks[1].megabytes - ticks[0].megabytes;
    for (const double unit : {1.0, 1024.0, 1024.0 * 1024.0, 1024.0 * 1024.0 * 1024.0}) {
        const double inUnit = step / unit;
        const double factor = inUnit / std::pow(10.0, std::floor(std::log10(inUnit) + 1e-9));
        for (const double nice : {1.0, 2.0, 5.0}) {
            if (std::abs(factor - nice) < 1e-6)
                return nice;
        }
    }
    return 0.0;
}

} // namespace

// The layout of a drive's chart as data: the axes' ticks and labels, the polylines, the band, the marks.
class TestChartLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void timeAxis_data();
    void timeAxis();
    void valueAxis_data();
    void valueAxis();
    void gapsAndRuns();
    void capacityChange();
    void oneRecording();
    void noRecording();
    void nearlyFullDriveFillsTheHeight_data();
    void nearlyFullDriveFillsTheHeight();
    void forecastReachesPastTheLateDay();
    void lateDayFurtherThanThePast();
    void openLateBound();
    void thresholds();
    void stoppedRecording();
    void cleanupsMarked();
    void tenYears();
    void threePetabytes();
    void nearestDay();
};

// The expected ticks follow from this font's metrics: a fallback font would give others.
void TestChartLayout::initTestCase()
{
    QVERIFY2(QFontInfo(labelFont()).family() == QStringLiteral("DejaVu Sans"),
             "the font DejaVu Sans (package fonts-dejavu-core) is missing");
}

void TestChartLayout::timeAxis_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<double>("width");
    QTest::addColumn<TimeAxis::Unit>("unit");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("pattern");

    // Ten days fit a label each: weekday and date.
    QTest::newRow("10 Tage") << QDate(2026, 12, 8) << reference << 1000.0 << TimeAxis::Unit::Day << "Di 08.12."
                             << "^(Mo|Di|Mi|Do|Fr|Sa|So) \\d\\d\\.\\d\\d\\.$";
    // 30 days in a small window: Mondays.
    QTest::newRow("30 Tage") << reference.addDays(-29) << reference << 500.0 << TimeAxis::Unit::Week << "23.11."
                             << "^\\d\\d\\.\\d\\d\\.$";
    // A year: months in German.
    QTest::newRow("ein Jahr") << reference.addDays(-364) << reference << 1000.0 << TimeAxis::Unit::Month << "Jan 2026"
                              << "^(Jan|Feb|Mär|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez) \\d{4}$";
    QTest::newRow("ein Jahr mit März") << QDate(2026, 2, 20) << reference << 1000.0 << TimeAxis::Unit::Month << "Mär 2026"
                                       << "^(Jan|Feb|Mär|Apr|Mai|Jun|Jul|Aug|Sep|Okt|Nov|Dez) \\d{4}$";
    // Ten years: years.
    QTest::newRow("zehn Jahre") << reference.addDays(-3649) << reference << 800.0 << TimeAxis::Unit::Year << "2017"
                                << "^\\d{4}$";
}

void TestChartLayout::timeAxis()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(double, width);
    QFETCH(TimeAxis::Unit, unit);
    QFETCH(QString, firstLabel);
    QFETCH(QString, pattern);
    const QFontMetricsF metrics(labelFont());
    const TimeAxis axis(first, last, width, metrics);
    QCOMPARE(axis.unit(), unit);
    QVERIFY(axis.ticks().size() >= 2);
    QCOMPARE(axis.ticks().first().label, firstLabel);
    const QRegularExpression expected(pattern);
    const double perDay = width / double(first.daysTo(last));
    for (qsizetype i = 0; i < axis.ticks().size(); ++i) {
        const TimeAxis::Tick &tick = axis.ticks()[i];
        QVERIFY2(expected.match(tick.label).hasMatch(), qPrintable(tick.label));
        QVERIFY(tick.day >= first && tick.day <= last);
        // The labels do not overlap.
        if (i > 0)
            QVERIFY(double(axis.ticks()[i - 1].day.daysTo(tick.day)) * perDay > metrics.horizontalAdvance(tick.label));
    }
}

void TestChartLayout::valueAxis_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("topLabel");

    QTest::newRow("MB") << 0.0 << 930.0 << "MB" << "1.000 MB";
    QTest::newRow("GB, 1024 MB each") << 0.0 << 15.0 * 1024 << "GB" << "15 GB";
    QTest::newRow("GB, not from zero") << 300.0 * 1024 << 410.0 * 1024 << "GB" << "420 GB";
    QTest::newRow("TB") << 0.0 << 1.8 * 1024 * 1024 << "TB" << "2,0 TB";
    QTest::newRow("3 PB") << 0.0 << 3.0 * 1024 * 1024 * 1024 << "PB" << "3,0 PB";
    QTest::newRow("one value") << 5000.0 << 5000.0 << "GB" << "6,0 GB";
}

void TestChartLayout::valueAxis()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, unit);
    QFETCH(QString, topLabel);
    const ValueAxis axis(low, high, 300.0, 40.0);
    QCOMPARE(axis.unit(), unit);
    QVERIFY(axis.bottom() <= low);
    QVERIFY(axis.top() >= high);
    QVERIFY(axis.ticks().size() >= 2 && axis.ticks().size() <= 12);
    QCOMPARE(axis.ticks().last().label, topLabel);
    QCOMPARE(axis.ticks().first().megabytes, axis.bottom());
    QCOMPARE(axis.ticks().last().megabytes, axis.top());
    QVERIFY(stepFactor(axis.ticks()) > 0.0);
    if (low == high)
        return;
    // The span fills the height: no more than a step above and below.
    const double step = axis.ticks()[1].megabytes - axis.ticks()[0].megabytes;
    QVERIFY(axis.top() - high < step + 1e-6);
    QVERIFY(low - axis.bottom() < step + 1e-6);
}

void TestChartLayout::gapsAndRuns()
{
    DriveDays days = chartdays::falling(reference, 30, 100000, 60000, -100);
    days.removeAt(10);
    days.removeAt(10);
    // A day whose free space was not recorded is a gap as well.
    days[20].freeMb.reset();
    const ChartLayout layout(inputOf(days), size, labelFont());
    QCOMPARE(layout.freeRuns.size(), 3);
    QCOMPARE(layout.freeRuns[0].size(), 10);
    QCOMPARE(freePoints(layout), 27);
    // The capacity is recorded on the day without a free space: two runs.
    QCOMPARE(layout.capacityRuns.size(), 2);
    QCOMPARE(layout.first, reference.addDays(-29));
    // The gap: nothing between the 10th and the 13th day.
    QCOMPARE(layout.freeRuns[0].last().x(), layout.x(reference.addDays(-20)));
    QCOMPARE(layout.freeRuns[1].first().x(), layout.x(reference.addDays(-17)));
}

void TestChartLayout::capacityChange()
{
    DriveDays days = chartdays::falling(reference, 60, 500000, 20000, -100);
    for (qsizetype i = 20; i < days.size(); ++i)
        *days[i].capacityMb = 1000000;
    for (qsizetype i = 40; i < days.size(); ++i)
        *days[i].capacityMb = 2000000;
    const ChartLayout layout(inputOf(days), size, labelFont());
    QCOMPARE(layout.marks.size(), 2);
    QCOMPARE(layout.marks[0].kind, ChartLayout::Mark::Kind::CapacityChange);
    QCOMPARE(layout.marks[0].day, reference.addDays(-39));
    QCOMPARE(layout.marks[0].toolTip, QStringLiteral("So 08.11.2026: Kapazität 488 GB → 977 GB"));
    QCOMPARE(layout.marks[1].day, reference.addDays(-19));
    QCOMPARE(layout.marks[1].at.x(), layout.x(reference.addDays(-19)));
}

void TestChartLayout::oneRecording()
{
    const ChartLayout layout(inputOf(chartdays::falling(reference, 1, 100000, 50000, 0)), size, labelFont());
    QCOMPARE(layout.lonePoints.size(), 1);
    QVERIFY(layout.freeRuns.isEmpty());
    QCOMPARE(layout.message, QStringLiteral("1 Messung – die Prognose braucht noch 6 Tage"));
    QVERIFY(layout.forecastLine.isEmpty());
    // The point lies inside the plot, with the value axis around it.
    QVERIFY(layout.plot.contains(layout.lonePoints.first()));
    QVERIFY(layout.bottomMb <= 50000 && layout.topMb >= 50000);
    QCOMPARE(layout.lonePoints.first().x(), layout.x(reference));
}

void TestChartLayout::noRecording()
{
    const ChartLayout layout(inputOf({}), size, labelFont());
    QCOMPARE(layout.message, QStringLiteral("keine Messungen"));
    QVERIFY(layout.freeRuns.isEmpty() && layout.lonePoints.isEmpty() && layout.forecastLine.isEmpty());
    QCOMPARE(layout.first, reference.addDays(-29));
    QCOMPARE(layout.last, reference);
    QVERIFY(layout.timeTicks.size() >= 2);
    QVERIFY(layout.valueTicks.size() >= 2);
}

void TestChartLayout::nearlyFullDriveFillsTheHeight_data()
{
    QTest::addColumn<bool>("withCapacity");
    QTest::newRow("nach Bedarf") << false;
    QTest::newRow("mit Kapazität") << true;
}

// 15 GB of 512 GB free, full in about two weeks.
void TestChartLayout::nearlyFullDriveFillsTheHeight()
{
    QFETCH(bool, withCapacity);
    ChartInput input = inputOf(chartdays::falling(reference, 60, 512 * 1024, 15 * 1024 + 59 * 1100, -1100, 300));
    input.withCapacity = withCapacity;
    const ChartLayout layout(input, size, labelFont());
    QCOMPARE(input.forecast->outcome(), Forecast::Outcome::FullOn);
    QCOMPARE(layout.unit, QStringLiteral("GB"));
    const double todayHeight = layout.plot.bottom() - layout.y(15 * 1024);
    if (withCapacity) {
        QVERIFY(layout.topMb >= 512 * 1024);
        QVERIFY(todayHeight < layout.plot.height() * 0.1);
    } else {
        // The highest free space of the days shown nearly reaches the top.
        QVERIFY(layout.topMb < 100 * 1024);
        QVERIFY(todayHeight > layout.plot.height() * 0.15);
    }
}

void TestChartLayout::forecastReachesPastTheLateDay()
{
    const ChartInput input = inputOf(chartdays::falling(reference, 60, 512 * 1024, 15 * 1024 + 59 * 1100, -1100, 300));
    const Forecast &forecast = *input.forecast;
    QVERIFY(forecast.lateDay().isValid());
    const ChartLayout layout(input, size, labelFont());
    QVERIFY(layout.last > forecast.lateDay());
    QVERIFY(layout.x(forecast.lateDay()) < layout.plot.right());
    // The line from the reference day down to zero on the likely day.
    QCOMPARE(layout.forecastLine.first().x(), layout.x(reference));
    QCOMPARE(layout.forecastLine.last(), QPointF(layout.x(forecast.fullDay()), layout.y(0)));
    // The band: down to zero on the late day, back from the early day.
    QVERIFY(layout.band.contains(QPointF(layout.x(forecast.lateDay()), layout.y(0))));
    QVERIFY(layout.band.contains(QPointF(layout.x(forecast.earlyDay()), layout.y(0))));
    QCOMPARE(layout.referenceX, std::optional<double>(layout.x(reference)));
    // Frei, Prognose, Bereich, Stichtag; the capacity lies far above the scale.
    QCOMPARE(layout.legend.size(), 4);
    QCOMPARE(layout.legend[2].text, QStringLiteral("Bereich (90 %)"));
}

// 30 recorded days and about 45 left: the axis reaches past the late day, though it lies further ahead than
// the recordings reach back.
void TestChartLayout::lateDayFurtherThanThePast()
{
    const ChartInput input = inputOf(chartdays::falling(reference, 30, 512 * 1024, 74000, -1000, 300));
    const Forecast &forecast = *input.forecast;
    QVERIFY(forecast.lateDay().isValid());
    const ChartLayout layout(input, size, labelFont());
    QVERIFY(layout.first.daysTo(reference) < reference.daysTo(forecast.lateDay()));
    QVERIFY(layout.last > forecast.lateDay());
}

// A slow fall with a wide spread: the flattest bound reaches zero only beyond what the days carry, so the band
// runs to the edge.
void TestChartLayout::openLateBound()
{
    const ChartInput input = inputOf(chartdays::falling(reference, 90, 1000000, 52000, -20, 15000));
    const Forecast &forecast = *input.forecast;
    QCOMPARE(forecast.outcome(), Forecast::Outcome::FullOn);
    QVERIFY(!forecast.lateDaysLeft());
    const ChartLayout layout(input, size, labelFont());
    QVERIFY(!layout.band.isEmpty());
    // The late edge ends on the right edge above zero.
    QCOMPARE(layout.band[1].x(), layout.plot.right());
    QVERIFY(layout.band[1].y() < layout.y(0));
    // No more of the future than twice the past.
    QVERIFY(reference.daysTo(layout.last) <= 2 * layout.first.daysTo(reference));
}

void TestChartLayout::thresholds()
{
    ChartInput input = inputOf(chartdays::falling(reference, 30, 512000, 200000, -100));
    input.limits = {{20.0, 50000, false}, {12.5, std::nullopt, true}};
    const ChartLayout layout(input, size, labelFont());
    QCOMPARE(layout.thresholds.size(), 3);
    QCOMPARE(layout.thresholds[0].label, QStringLiteral("Warnung 20 %"));
    QCOMPARE(layout.thresholds[0].y, layout.y(102400));
    QCOMPARE(layout.thresholds[1].label, QStringLiteral("Warnung 50.000 MB"));
    QCOMPARE(layout.thresholds[1].y, layout.y(50000));
    QCOMPARE(layout.thresholds[2].label, QStringLiteral("Kritisch 12,5 %"));
    QVERIFY(layout.thresholds[2].critical);
    for (const ChartLayout::Threshold &threshold : layout.thresholds)
        QVERIFY(threshold.y >= layout.plot.top() && threshold.y <= layout.plot.bottom());
}

// The last recording 11 days before the reference day: the silent days marked, the forecast from the last.
void TestChartLayout::stoppedRecording()
{
    const QDate lastDay = reference.addDays(-11);
    ChartInput input = inputOf(chartdays::falling(lastDay, 60, 100000, 50000, -200), false);
    input.forecast = Forecast::compute(input.days, lastDay);
    const ChartLayout layout(input, size, labelFont());
    QVERIFY(layout.stopped);
    QCOMPARE(layout.stopped->left(), layout.x(lastDay));
    QCOMPARE(layout.stopped->right(), layout.x(reference));
    QCOMPARE(layout.stoppedText, QStringLiteral("keine Messungen seit So 06.12.2026 (11 Tage)"));
    QCOMPARE(layout.forecastLine.first().x(), layout.x(lastDay));
}

// A drive cleaned up every 10 days: the cleanups the forecast left out are marked, in its words.
void TestChartLayout::cleanupsMarked()
{
    const ChartInput input = inputOf(chartdays::rotating(reference, 90, 200000, 80000, -3000, 10));
    QVERIFY(input.forecast->cleanups() >= 2);
    const ChartLayout layout(input, size, labelFont());
    qsizetype cleanups = 0;
    for (const ChartLayout::Mark &mark : layout.marks) {
        if (mark.kind != ChartLayout::Mark::Kind::Cleanup)
            continue;
        ++cleanups;
        QVERIFY2(mark.toolTip.contains(input.forecast->basisText(QLocale(QLocale::German, QLocale::Germany))),
                 qPrintable(mark.toolTip));
        QCOMPARE(mark.at.y(), layout.y(80000));
    }
    QCOMPARE(cleanups, qsizetype(input.forecast->cleanups()));
}

void TestChartLayout::tenYears()
{
    const ChartLayout layout(inputOf(chartdays::falling(reference, 3650, 4000000, 3900000, -500, 20000)), QSizeF(1600, 900),
                             labelFont());
    QCOMPARE(layout.freeRuns.size(), 1);
    QCOMPARE(layout.freeRuns[0].size(), 3650);
    QCOMPARE(layout.unit, QStringLiteral("TB"));
    QVERIFY(layout.timeTicks.size() >= 5 && layout.timeTicks.size() <= 30);
    QVERIFY(layout.timeTicks.first().label.contains(QRegularExpression(QStringLiteral("^(Jan |)\\d{4}$"))));
}

// A volume of 3 PB: 64-bit MB end to end, the value axis in PB.
void TestChartLayout::threePetabytes()
{
    const qint64 petabyte = qint64(1024) * 1024 * 1024;
    ChartInput input = inputOf(chartdays::falling(reference, 90, 3 * petabyte, 2.5 * double(petabyte), -2e6, 1e6));
    input.withCapacity = true;
    const ChartLayout layout(input, size, labelFont());
    QCOMPARE(layout.unit, QStringLiteral("PB"));
    QCOMPARE(layout.valueTicks.last().label, QStringLiteral("3,0 PB"));
    QCOMPARE(layout.freeRuns.size(), 1);
    for (const QPointF &point : layout.freeRuns[0])
        QVERIFY(layout.plot.contains(point));
    QCOMPARE(layout.capacityRuns[0].first().y(), layout.plot.top());
}

void TestChartLayout::nearestDay()
{
    DriveDays days = chartdays::falling(reference, 30, 100000, 60000, -100);
    days.remove(10, 5);
    const ChartLayout layout(inputOf(days), size, labelFont());
    QCOMPARE(layout.nearestDay(layout.x(reference)), std::optional<qsizetype>(layout.shownDays.size() - 1));
    QCOMPARE(layout.nearestDay(0.0), std::optional<qsizetype>(0));
    // In the gap: the nearer recorded day.
    QCOMPARE(layout.shownDays[*layout.nearestDay(layout.x(reference.addDays(-18)))].day, reference.addDays(-20));
    QCOMPARE(layout.shownDays[*layout.nearestDay(layout.x(reference.addDays(-16)))].day, reference.addDays(-14));
    QCOMPARE(layout.dayAt(layout.x(reference.addDays(-3))), reference.addDays(-3));
}

QTEST_MAIN(TestChartLayout)
#include "tst_chartlayout.moc"
