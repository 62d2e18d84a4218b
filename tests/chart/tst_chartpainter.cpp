#include "chartdays.h"
#include "chartlayout.h"
#include "chartpainter.h"
#include "drivechart.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

namespace {

const QDate reference(2026, 12, 17);

QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

QImage painted(const ChartLayout &layout, const ChartPainter::Colours &colours, int ratio)
{
    QImage image(layout.size.toSize() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    ChartPainter(colours, labelFont()).paint(painter, layout);
    return image;
}

// The colour at a point of the layout, in device pixels of the image.
QColor colourAt(const QImage &image, const QPointF &at)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
}

QColor over(const QColor &top, int alpha, const QColor &bottom)
{
    const auto mix = [alpha](int a, int b) { return (a * alpha + b * (255 - alpha)) / 255; };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

// A value between two value ticks, so that no grid line runs through it.
double betweenTicks(const ChartLayout &layout, double lowMb, double highMb)
{
    double value = (lowMb + highMb) / 2;
    for (const ChartLayout::Tick &tick : layout.valueTicks) {
        if (std::abs(layout.y(value) - tick.position) < 3.0)
            value += (highMb - lowMb) / 7;
    }
    return value;
}

// A day between two time ticks.
QDate betweenTimeTicks(const ChartLayout &layout, QDate day)
{
    for (const ChartLayout::Tick &tick : layout.timeTicks) {
        if (std::abs(layout.x(day) - tick.position) < 3.0)
            day = day.addDays(1);
    }
    return day;
}

// A point at x inside the band, 2.5 pixels or more from its edges and 3 from the forecast's line.
std::optional<QPointF> insideBand(const ChartLayout &layout, double x)
{
    const auto clear = [&layout](const QPointF &at) {
        for (const QPointF &offset : {QPointF(0, 2.5), QPointF(0, -2.5), QPointF(2.5, 0), QPointF(-2.5, 0)}) {
            if (!layout.band.containsPoint(at + offset, Qt::OddEvenFill))
                return false;
        }
        for (qsizetype i = 1; i < layout.forecastLine.size(); ++i) {
            const QLineF segment(layout.forecastLine[i - 1], layout.forecastLine[i]);
            const QPointF direction = (segment.p2() - segment.p1()) / std::max(segment.length(), 1e-9);
            const QPointF along = at - segment.p1();
            const double t = std::clamp(QPointF::dotProduct(along, direction), 0.0, segment.length());
            if (QLineF(at, segment.p1() + direction * t).length() < 3.0)
                return false;
        }
        return true;
    };
    for (double y = layout.plot.top(); y < layout.plot.bottom(); y += 1.0) {
        if (clear(QPointF(x, y)))
            return QPointF(x, y);
    }
    return std::nullopt;
}

} // namespace

// The painted chart's pixels at known places: the band inside the range, the free area, a gap; no golden
// images.
class TestChartPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixels_data();
    void pixels();
    void darkPalette();
    void mailPicture();
};

void TestChartPainter::pixels_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("1x") << 1;
    QTest::newRow("2x, high density") << 2;
}

void TestChartPainter::pixels()
{
    QFETCH(int, ratio);
    ChartInput input;
    input.days = chartdays::falling(reference, 60, 512 * 1024, 15 * 1024 + 59 * 1100, -1100, 4000);
    // Five days not recorded, three weeks back.
    input.days.remove(35, 5);
    input.referenceDay = reference;
    input.forecast = Forecast::compute(input.days, reference);
    const Forecast &forecast = *input.forecast;
    QCOMPARE(forecast.outcome(), Forecast::Outcome::FullOn);
    const ChartLayout layout(input, QSizeF(800, 400), labelFont());
    const ChartPainter::Colours colours = ChartPainter::light();
    const QImage image = painted(layout, colours, ratio);

    // Inside the band: on the likely day, a point of the band well away from its edges and the dashed line.
    const std::optional<QPointF> inBand = insideBand(layout, layout.x(forecast.fullDay()) - 3);
    QVERIFY(inBand);
    QVERIFY2(near(colourAt(image, *inBand), colours.band), qPrintable(colourAt(image, *inBand).name()));

    // Below the free line of a recorded day: the free area over the background.
    const QDate recorded = betweenTimeTicks(layout, reference.addDays(-50));
    const QPointF inArea(layout.x(recorded), layout.y(betweenTicks(layout, 0, double(15 * 1024))));
    QVERIFY2(near(colourAt(image, inArea), over(colours.free, 70, colours.background)), qPrintable(colourAt(image, inArea).name()));

    // In the gap: the background alone.
    const QPointF inGap(layout.x(reference.addDays(-22)), inArea.y());
    QVERIFY2(near(colourAt(image, inGap), colours.background), qPrintable(colourAt(image, inGap).name()));
    // Above every line, before the reference day: the background.
    const QPointF above(inArea.x(), layout.plot.top() + 2);
    QVERIFY(layout.y(double(*input.days[10].freeMb)) > above.y() + 10);
    QVERIFY2(near(colourAt(image, above), colours.background), qPrintable(colourAt(image, above).name()));
}

void TestChartPainter::darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    const ChartPainter::Colours colours = ChartPainter::of(palette);
    QCOMPARE(colours.background, QColor(0x20, 0x20, 0x20));
    QVERIFY(colours.free.lightness() > 128);
    QVERIFY(colours.forecast.lightness() > 128);
    ChartInput input;
    input.days = chartdays::falling(reference, 30, 100000, 40000, -500);
    input.referenceDay = reference;
    input.forecast = Forecast::compute(input.days, reference);
    const ChartLayout layout(input, QSizeF(600, 300), labelFont());
    const QImage image = painted(layout, colours, 1);
    QVERIFY(near(colourAt(image, QPointF(layout.plot.left() + 40, layout.plot.top() + 2)), colours.background));
    // The value labels in the text colour: some pixel left of the plot is light.
    bool light = false;
    for (int x = 0; x < int(layout.plot.left()) && !light; ++x) {
        for (int y = int(layout.plot.top()); y < int(layout.plot.bottom()) && !light; ++y)
            light = image.pixelColor(x, y).lightness() > 160;
    }
    QVERIFY(light);
}

// The mail's picture: twice its size, with the band, a few KB.
void TestChartPainter::mailPicture()
{
    const DriveDays days = chartdays::falling(reference, 90, 512 * 1024, 15 * 1024 + 89 * 1100, -1100, 4000);
    const DriveChart chart(days, Forecast::compute(days, reference), reference);
    QVERIFY(chart.hasData());
    QCOMPARE(chart.firstDay(), reference.addDays(-89));
    const QImage image = chart.image();
    QCOMPARE(image.size(), QSize(DriveChart::width * 2, DriveChart::height * 2));
    const QColor band = ChartPainter::light().band;
    qsizetype bandPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            bandPixels += image.pixel(x, y) == band.rgb() ? 1 : 0;
    }
    // A confident forecast: the band is a narrow wedge.
    QVERIFY2(bandPixels > 50, qPrintable(QString::number(bandPixels)));
    const QByteArray png = chart.png();
    QVERIFY(png.startsWith("\x89PNG"));
    QVERIFY2(png.size() < 12000, qPrintable(QString::number(png.size())));
    QImage read;
    QVERIFY(read.loadFromData(png, "png"));
    QCOMPARE(read.size(), image.size());
    // The band keeps its colour in the PNG's few colours.
    qsizetype readBand = 0;
    for (int y = 0; y < read.height(); ++y) {
        for (int x = 0; x < read.width(); ++x)
            readBand += read.pixel(x, y) == band.rgb() ? 1 : 0;
    }
    QVERIFY2(readBand >= bandPixels, qPrintable(QString::number(readBand)));
}

QTEST_MAIN(TestChartPainter)
#include "tst_chartpainter.moc"
