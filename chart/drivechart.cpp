#include "drivechart.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr double margin = 4.0;
const QColor background(0xFF, 0xFF, 0xFF);
const QColor future(0xF2, 0xF2, 0xF2);
const QColor grid(0xDD, 0xDD, 0xDD);
const QColor area(0xCF, 0xE3, 0xF7);
const QColor line(0x1F, 0x6F, 0xB5);
const QColor forecastLine(0xC0, 0x39, 0x2B);
const QColor today(0x99, 0x99, 0x99);

// The palette of the PNG: the chart's colours and seven steps between any two of them, which is what
// antialiased edges mix; nearer colours than that do not show at twice the size.
QList<QRgb> colourTable()
{
    const QColor colours[] = {background, future, grid, area, line, forecastLine, today};
    QList<QRgb> table;
    for (const QColor &colour : colours)
        table.append(colour.rgb());
    for (size_t a = 0; a < std::size(colours); ++a) {
        for (size_t b = a + 1; b < std::size(colours); ++b) {
            for (int step = 1; step < 8; ++step) {
                const auto mix = [step](int from, int to) { return from + (to - from) * step / 8; };
                table.append(qRgb(mix(colours[a].red(), colours[b].red()), mix(colours[a].green(), colours[b].green()),
                                  mix(colours[a].blue(), colours[b].blue())));
            }
        }
    }
    return table;
}

bool hasForecastLine(const Forecast &forecast)
{
    return forecast.outcome() == Forecast::Outcome::FullOn || forecast.outcome() == Forecast::Outcome::NoDecline;
}

} // namespace

DriveChart::DriveChart(DriveDays days, Forecast forecast, const QDate &referenceDay)
    : m_forecast(forecast), m_referenceDay(referenceDay)
{
    const QDate first = firstDay();
    for (const DriveDay &day : days) {
        if (day.day >= first && day.day <= referenceDay && day.freeMb)
            m_days.append(day);
    }
    qint64 top = 0;
    for (const DriveDay &day : std::as_const(m_days))
        top = std::max(top, *day.freeMb);
    if (hasForecastLine(m_forecast))
        top = std::max(top, qint64(std::max(0.0, m_forecast.freeAt(referenceDay))));
    // A tenth above the highest value, rounded up to a whole number of MB.
    m_topMb = std::max<qint64>(1, top + (top + 9) / 10);
}

bool DriveChart::hasData() const
{
    return !m_days.isEmpty();
}

double DriveChart::x(const QDate &day) const
{
    const double span = pastDays + futureDays - 1;
    return margin + (width - 2 * margin) * double(firstDay().daysTo(day)) / span;
}

double DriveChart::y(double megabytes) const
{
    const double share = std::clamp(megabytes / double(m_topMb), 0.0, 1.0);
    return height - margin - (height - 2 * margin) * share;
}

QImage DriveChart::image() const
{
    QImage image(width * pixelRatio, height * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double todayX = x(m_referenceDay);
    painter.fillRect(QRectF(todayX, 0, width - todayX, height), future);
    painter.setPen(QPen(grid, 1));
    for (const double share : {0.0, 0.5, 1.0})
        painter.drawLine(QPointF(margin, y(share * double(m_topMb))), QPointF(width - margin, y(share * double(m_topMb))));
    painter.setPen(QPen(today, 1));
    painter.drawLine(QPointF(todayX, margin), QPointF(todayX, height - margin));
    paintFreeSpace(painter);
    paintForecast(painter);
    return image;
}

void DriveChart::paintFreeSpace(QPainter &painter) const
{
    if (m_days.isEmpty())
        return;
    QPainterPath path(QPointF(x(m_days.first().day), y(double(*m_days.first().freeMb))));
    for (const DriveDay &day : m_days)
        path.lineTo(x(day.day), y(double(*day.freeMb)));
    QPainterPath filled = path;
    filled.lineTo(x(m_days.last().day), y(0));
    filled.lineTo(x(m_days.first().day), y(0));
    filled.closeSubpath();
    painter.fillPath(filled, area);
    painter.strokePath(path, QPen(line, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void DriveChart::paintForecast(QPainter &painter) const
{
    if (!hasForecastLine(m_forecast))
        return;
    // From the reference day on: what the forecast says of the days to come.
    const QDate start = m_referenceDay;
    QDate end = m_referenceDay.addDays(futureDays);
    if (m_forecast.outcome() == Forecast::Outcome::FullOn)
        end = std::min(end, m_forecast.fullDay());
    painter.setPen(QPen(forecastLine, 1.5, Qt::DashLine, Qt::FlatCap));
    painter.drawLine(QPointF(x(start), y(m_forecast.freeAt(start))), QPointF(x(end), y(m_forecast.freeAt(end))));
}

QByteArray DriveChart::png() const
{
    // A palette image of the chart's few colours is a small fraction of the file in full colour.
    static const QList<QRgb> table = colourTable();
    const QImage palette = image().convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0);   // for PNG: the strongest compression
    writer.write(palette);
    return bytes;
}
