/*
 * Turns a ChartLayout into QPainter calls and draws nothing the layout does not hold. paint()
 * keeps a fixed order: background, silent-days box, axes, then the forecast, series and marks
 * clipped near the plot, then the unclipped notes and legend. Each later layer lies over the
 * earlier ones. The colours come from light() or from of() with a palette. Every helper sets its
 * own pen and brush and resets the brush, so the order of the calls in paint() decides only the
 * stacking.
 */
#include "chartpainter.h"

#include "chartlayout.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>

namespace {

// Takes the colour by value and returns the copy with the alpha (0 to 255) replaced.
QColor transparent(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// Flat caps stop a line's ends and dashes from reaching half a pen width past their points; bevel
// joins keep sharp corners of a jagged series from sticking out.
QPen pen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colour, width, style, Qt::FlatCap, Qt::BevelJoin);
}

// A long polyline in pieces of 64 points: the antialiasing rasterizer's work grows with the area a path
// spans, so ten years of days in one path take several times as long.
void drawPolyline(QPainter &painter, const QPolygonF &line)
{
    // Each piece draws piece + 1 points from first, so it ends on the point where the next one
    // starts and the line has no breaks. With 130 points the pieces are 0..64, 64..128 and
    // 128..129; a line of fewer than two points draws nothing.
    constexpr qsizetype piece = 64;
    for (qsizetype first = 0; first + 1 < line.size(); first += piece)
        painter.drawPolyline(line.constData() + first, int(std::min(piece + 1, line.size() - first)));
}

} // namespace

ChartPainter::Colours ChartPainter::light()
{
    // Aggregate initialisation follows the member order of Colours (background, text, grid, free,
    // capacity, forecast, band, warning, critical, referenceDay, stopped), so reordering those
    // members changes which colour each field gets.
    return {QColor(0xFF, 0xFF, 0xFF), QColor(0x33, 0x33, 0x33), QColor(0xE0, 0xE0, 0xE0), QColor(0x1F, 0x6F, 0xB5),
            QColor(0x55, 0x55, 0x55), QColor(0xC0, 0x39, 0x2B), QColor(0xF2, 0xB8, 0xB1), QColor(0xE0, 0x8A, 0x00),
            QColor(0xB7, 0x1C, 0x1C), QColor(0x6A, 0x1B, 0x9A), QColor(0xEE, 0xEE, 0xEE)};
}

ChartPainter::Colours ChartPainter::of(const QPalette &palette)
{
    // Starting from light() means that on a light base the series keep light()'s hues and only the
    // palette-derived colours change.
    Colours colours = light();
    colours.background = palette.color(QPalette::Base);
    colours.text = palette.color(QPalette::Text);
    // A lightness below 128 counts as dark, and the grid and silent-days colours are then
    // lightened instead of darkened. Qt reads the factor as a percentage, so 170 is 70 % brighter.
    const bool dark = colours.background.lightness() < 128;
    colours.grid = dark ? colours.background.lighter(170) : colours.background.darker(115);
    colours.stopped = dark ? colours.background.lighter(130) : colours.background.darker(107);
    // The capacity line follows the theme's text colour, made slightly see-through.
    colours.capacity = transparent(colours.text, 200);
    if (dark) {
        colours.free = QColor(0x64, 0xB5, 0xF6);
        colours.forecast = QColor(0xEF, 0x6C, 0x5A);
        colours.band = QColor(0x7A, 0x33, 0x2C);
        colours.warning = QColor(0xFF, 0xB3, 0x00);
        colours.critical = QColor(0xFF, 0x52, 0x52);
        colours.referenceDay = QColor(0xCE, 0x93, 0xD8);
    }
    return colours;
}

ChartPainter::ChartPainter(Colours colours, QFont font) : m_colours(colours), m_font(std::move(font)) {}

void ChartPainter::paint(QPainter &painter, const ChartLayout &layout) const
{
    // The outer save/restore hands the painter back in the caller's state; the inner one undoes
    // only the clip.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    painter.fillRect(QRectF(QPointF(0, 0), layout.size), m_colours.background);
    // The silent days are filled before the axes so that the grid lines still show across them.
    if (layout.stopped)
        painter.fillRect(*layout.stopped, m_colours.stopped);
    paintAxes(painter, layout);
    painter.save();
    // The clip reaches 3 px past the plot so that pens, dots of radius 3 and mark triangles on its
    // edge stay whole, while a forecast or band running beyond the plot is cut off.
    painter.setClipRect(layout.plot.adjusted(-3, -3, 3, 3));
    paintForecast(painter, layout);
    paintSeries(painter, layout);
    paintMarks(painter, layout);
    painter.restore();
    paintNotes(painter, layout);
    paintLegend(painter, layout);
    painter.restore();
}

// Grid lines first, then the labels over them, then the base line over the grid.
void ChartPainter::paintAxes(QPainter &painter, const ChartLayout &layout) const
{
    const QRectF &plot = layout.plot;
    painter.setPen(pen(m_colours.grid, 1.0));
    for (const ChartLayout::Tick &tick : layout.valueTicks)
        painter.drawLine(QPointF(plot.left(), tick.position), QPointF(plot.right(), tick.position));
    for (const ChartLayout::Tick &tick : layout.timeTicks)
        painter.drawLine(QPointF(tick.position, plot.top()), QPointF(tick.position, plot.bottom()));
    painter.setPen(m_colours.text);
    const QFontMetricsF metrics(m_font);
    // Each value label is right-aligned in a box from x 0 to 4 px left of the plot, vertically
    // centred on its tick.
    for (const ChartLayout::Tick &tick : layout.valueTicks)
        painter.drawText(QRectF(0, tick.position - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tick.label);
    for (const ChartLayout::Tick &tick : layout.timeTicks) {
        const double width = metrics.horizontalAdvance(tick.label);
        // A time label is centred on its tick but kept inside the image: a 40 px label on a tick
        // at x 10 would start at -10 and is moved to 0.
        const double left = std::clamp(tick.position - width / 2, 0.0, layout.size.width() - width);
        // The baseline lies one ascent plus 3 px below the plot, so the text starts 3 px under the
        // axis.
        painter.drawText(QPointF(left, plot.bottom() + 3 + metrics.ascent()), tick.label);
    }
    painter.setPen(pen(m_colours.text, 1.0));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
}

void ChartPainter::paintSeries(QPainter &painter, const ChartLayout &layout) const
{
    // Each run is closed down to the plot's bottom into an area, filled faintly, and its line is
    // drawn over it.
    const double bottom = layout.plot.bottom();
    for (const QPolygonF &run : layout.freeRuns) {
        QPolygonF area = run;
        area.append(QPointF(run.last().x(), bottom));
        area.append(QPointF(run.first().x(), bottom));
        // The area's edge lies under the line: it needs no antialiasing, which costs most with many days.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(transparent(m_colours.free, 70));
        painter.drawPolygon(area);
        painter.setBrush(Qt::NoBrush);
        // Antialiasing is switched back on for the line itself, which later helpers also rely on.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(pen(m_colours.free, 1.5));
        drawPolyline(painter, run);
    }
    // A day with no recorded neighbour would make no visible polyline, so it gets a filled dot.
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colours.free);
    for (const QPointF &point : layout.lonePoints)
        painter.drawEllipse(point, 3.0, 3.0);
    painter.setBrush(Qt::NoBrush);
    // Capacity runs come after the free space, so the capacity line lies on top where the two
    // meet.
    painter.setPen(pen(m_colours.capacity, 1.5));
    for (const QPolygonF &run : layout.capacityRuns)
        drawPolyline(painter, run);
}

void ChartPainter::paintForecast(QPainter &painter, const ChartLayout &layout) const
{
    const QRectF &plot = layout.plot;
    // The band polygon is already closed (late edge forward, early edge back), so fillPath fills
    // it without an outline.
    if (!layout.band.isEmpty()) {
        QPainterPath band;
        band.addPolygon(layout.band);
        painter.fillPath(band, m_colours.band);
    }
    for (const ChartLayout::Threshold &threshold : layout.thresholds) {
        painter.setPen(pen(threshold.critical ? m_colours.critical : m_colours.warning, 1.0, Qt::DashDotLine));
        painter.drawLine(QPointF(plot.left(), threshold.y), QPointF(plot.right(), threshold.y));
    }
    if (layout.referenceX) {
        painter.setPen(pen(m_colours.referenceDay, 1.0));
        painter.drawLine(QPointF(*layout.referenceX, plot.top()), QPointF(*layout.referenceX, plot.bottom()));
    }
    // Drawn last here, so the forecast line lies over the band and the threshold lines; an empty
    // forecastLine draws nothing.
    painter.setPen(pen(m_colours.forecast, 1.5, Qt::DashLine));
    drawPolyline(painter, layout.forecastLine);
}

void ChartPainter::paintMarks(QPainter &painter, const ChartLayout &layout) const
{
    for (const ChartLayout::Mark &mark : layout.marks) {
        // A capacity change is a dotted drop line to the axis with a triangle whose apex lies 6 px
        // below the mark, since y grows downward; a cleanup is a ring in the forecast colour
        // filled with the background.
        if (mark.kind == ChartLayout::Mark::Kind::CapacityChange) {
            painter.setPen(pen(m_colours.capacity, 1.0, Qt::DotLine));
            painter.drawLine(mark.at, QPointF(mark.at.x(), layout.plot.bottom()));
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colours.capacity);
            painter.drawPolygon(QPolygonF{mark.at + QPointF(-4, 0), mark.at + QPointF(4, 0), mark.at + QPointF(0, 6)});
        } else {
            painter.setPen(pen(m_colours.forecast, 1.0));
            painter.setBrush(m_colours.background);
            painter.drawEllipse(mark.at, 3.0, 3.0);
        }
        painter.setBrush(Qt::NoBrush);
    }
}

void ChartPainter::paintNotes(QPainter &painter, const ChartLayout &layout) const
{
    const QFontMetricsF metrics(m_font);
    // Threshold labels sit 2 px above their line and 3 px in from the plot's left, outside the
    // clip so that they are never cut.
    for (const ChartLayout::Threshold &threshold : layout.thresholds) {
        painter.setPen(threshold.critical ? m_colours.critical : m_colours.warning);
        painter.drawText(QPointF(layout.plot.left() + 3, threshold.y - 2), threshold.label);
    }
    if (layout.stopped) {
        // On one line from the last recording on, inside the plot, over a box of the silent days' colour.
        const double width = metrics.horizontalAdvance(layout.stoppedText) + 8.0;
        // The note starts at the last recording, but when it would run past the plot's right edge
        // it is moved left until it ends there.
        const double left = std::min(layout.stopped->left(), layout.plot.right() - width);
        paintNote(painter, QRectF(left, layout.plot.top() + 4.0, width, metrics.height() + 4.0), layout.stoppedText,
                  m_colours.stopped);
    }
    if (!layout.message.isEmpty()) {
        // The message box is padded by 12 px across and 8 px down and centred on the plot; its
        // background fill hides the lines under the text.
        const QSizeF box(metrics.horizontalAdvance(layout.message) + 12.0, metrics.height() + 8.0);
        paintNote(painter, QRectF(layout.plot.center() - QPointF(box.width() / 2, box.height() / 2), box), layout.message,
                  m_colours.background);
    }
}

// Shared by both notes: a grid-coloured frame, the given fill, the text centred in the box.
void ChartPainter::paintNote(QPainter &painter, const QRectF &box, const QString &text, const QColor &fill) const
{
    painter.setPen(pen(m_colours.grid, 1.0));
    painter.setBrush(fill);
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(m_colours.text);
    painter.drawText(box, Qt::AlignCenter, text);
}

void ChartPainter::paintLegend(QPainter &painter, const ChartLayout &layout) const
{
    using Kind = ChartLayout::LegendEntry::Kind;
    // Each entry draws a swatch that copies how its kind is painted in the plot, then its text at
    // the baseline start in textAt.
    for (const ChartLayout::LegendEntry &entry : layout.legend) {
        const QRectF &swatch = entry.swatch;
        const QPointF middleLeft(swatch.left(), swatch.center().y());
        const QPointF middleRight(swatch.right(), swatch.center().y());
        switch (entry.kind) {
        case Kind::Free:
            // The free-space swatch copies the area: a faint fill with the line along its top.
            painter.fillRect(swatch, transparent(m_colours.free, 70));
            painter.setPen(pen(m_colours.free, 1.5));
            painter.drawLine(swatch.topLeft(), swatch.topRight());
            break;
        case Kind::Capacity:
            painter.setPen(pen(m_colours.capacity, 1.5));
            painter.drawLine(middleLeft, middleRight);
            break;
        case Kind::Forecast:
            painter.setPen(pen(m_colours.forecast, 1.5, Qt::DashLine));
            painter.drawLine(middleLeft, middleRight);
            break;
        case Kind::Band:
            painter.fillRect(swatch, m_colours.band);
            break;
        case Kind::Warning:
        // Warning and critical share the dash-dot pen and differ only in colour, as their
        // threshold lines do.
        case Kind::Critical:
            painter.setPen(pen(entry.kind == Kind::Critical ? m_colours.critical : m_colours.warning, 1.0, Qt::DashDotLine));
            painter.drawLine(middleLeft, middleRight);
            break;
        case Kind::ReferenceDay:
            painter.setPen(pen(m_colours.referenceDay, 1.0));
            painter.drawLine(QPointF(swatch.center().x(), swatch.top()), QPointF(swatch.center().x(), swatch.bottom()));
            break;
        }
        painter.setPen(m_colours.text);
        painter.drawText(entry.textAt, entry.text);
    }
}
