#include "drivechart.h"

#include "chartpainter.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>

namespace {

ChartInput mailInput(DriveDays days, Forecast forecast, const QDate &referenceDay)
{
    ChartInput input;
    input.days = std::move(days);
    input.forecast = std::move(forecast);
    input.referenceDay = referenceDay;
    input.from = referenceDay.addDays(1 - DriveChart::pastDays);
    // Its caption names the lines and the scale from 0 to the top.
    input.legend = false;
    input.fromZero = true;
    return input;
}

// The chart's own colours, however few pixels they cover, and the image's most frequent other ones (the
// commonest shades of antialiased edges), 32 in all: more shades make the file larger, not the picture
// clearer at its size.
QList<QRgb> colourTable(const QImage &image)
{
    const ChartPainter::Colours own = ChartPainter::light();
    QList<QRgb> table;
    for (const QColor &colour : {own.background, own.text, own.grid, own.free, own.capacity, own.forecast, own.band,
                                 own.warning, own.critical, own.referenceDay, own.stopped})
        table.append(colour.rgb());
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    QList<std::pair<int, QRgb>> byCount;
    for (auto colour = counts.cbegin(); colour != counts.cend(); ++colour) {
        if (!table.contains(colour.key()))
            byCount.append({colour.value(), colour.key()});
    }
    const qsizetype kept = std::min<qsizetype>(32 - table.size(), byCount.size());
    std::partial_sort(byCount.begin(), byCount.begin() + kept, byCount.end(), std::greater<>());
    for (qsizetype i = 0; i < kept; ++i)
        table.append(byCount[i].second);
    return table;
}

} // namespace

DriveChart::DriveChart(DriveDays days, Forecast forecast, const QDate &referenceDay)
    : m_layout(mailInput(std::move(days), std::move(forecast), referenceDay), QSizeF(width, height), labelFont())
{
}

QFont DriveChart::labelFont()
{
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(9);
    return font;
}

bool DriveChart::hasData() const
{
    return std::any_of(m_layout.shownDays.cbegin(), m_layout.shownDays.cend(), [](const DriveDay &day) { return day.freeMb.has_value(); });
}

QImage DriveChart::image() const
{
    QImage image(width * pixelRatio, height * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    QPainter painter(&image);
    ChartPainter(ChartPainter::light(), labelFont()).paint(painter, m_layout);
    return image;
}

QByteArray DriveChart::png() const
{
    // A palette image of the chart's colours is a small fraction of the file in full colour.
    const QImage full = image();
    const QImage palette = full.convertToFormat(QImage::Format_Indexed8, colourTable(full), Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);   // for PNG: the strongest compression
    writer.write(palette);
    return bytes;
}
