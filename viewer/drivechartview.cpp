/*
 * Shows one drive's chart in a widget. Every change that affects the layout (input, zoom, resize,
 * font, palette) rebuilds m_layout and drops the cached pixmap. paintEvent paints that pixmap
 * again only when needed, then draws the drag band and the marked day over it. Zooming keeps a
 * stack of earlier from/to spans, and setInput empties it. Mouse moves and the arrow keys set
 * m_marked, an index into the layout's shownDays, which also feeds the accessible description. The
 * constructor calls layOut, so m_layout holds a value before any event reads it.
 */
#include "drivechartview.h"

#include "chartpainter.h"
#include "daytext.h"
#include "timeaxis.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace {

const QLocale &german()
{
    // A function-local static, built once on first use.
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// A drag shorter than this is a click.
constexpr double dragPixels = 6.0;

} // namespace

DriveChartView::DriveChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Diagramm"));
    // Strong focus lets the arrow keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves without a pressed button, so the marked day follows the bare mouse.
    setMouseTracking(true);
    // The pixmap covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QStringLiteral("Diagramm"));
    // Today stands as the reference day until setInput gives one.
    m_input.referenceDay = QDate::currentDate();
    layOut();
}

void DriveChartView::setInput(ChartInput input)
{
    m_input = std::move(input);
    // The old zoom steps and the marked index refer to the previous input's days.
    m_zooms.clear();
    m_marked.reset();
    layOut();
}

void DriveChartView::zoomTo(const QDate &first, const QDate &last)
{
    // The current span is pushed first so that zoomOut can return to it.
    m_zooms.append({m_input.from, m_input.to});
    m_input.from = first;
    // At least two days wide: first 3 Mar and last 3 Mar give 3 to 5 Mar.
    m_input.to = std::max(last, first.addDays(2));
    m_marked.reset();
    layOut();
}

void DriveChartView::zoomOut()
{
    if (m_zooms.isEmpty())
        return;
    // Restores the span from before the last zoom; an empty stack leaves the chart as it is.
    std::tie(m_input.from, m_input.to) = m_zooms.takeLast();
    m_marked.reset();
    layOut();
}

void DriveChartView::markDay(std::optional<qsizetype> position)
{
    // An unchanged mark skips the repaint and the accessibility update.
    if (position == m_marked)
        return;
    m_marked = position;
    // Screen readers get the same text as the box beside the line.
    setAccessibleDescription(markedText());
    update();
}

QString DriveChartView::markedText() const
{
    if (!m_marked)
        return QString();
    const DriveDay &day = m_layout->shownDays.at(*m_marked);
    QString text = TimeAxis::dayText(day.day) + QStringLiteral(": frei ") + daytext::megabytes(day.freeMb, german());
    // A share is shown only for a positive capacity, and a missing free value counts as 0: 15360
    // MB free of 512000 MB gives 3,00 %.
    if (day.capacityMb && *day.capacityMb > 0) {
        const double share = double(day.freeMb.value_or(0)) * 100.0 / double(*day.capacityMb);
        text += QStringLiteral(" (") + daytext::percent(share, german()) + QStringLiteral("), Kapazität ")
                + daytext::megabytes(day.capacityMb, german());
    }
    return text;
}

QSize DriveChartView::sizeHint() const
{
    return QSize(640, 360);
}

void DriveChartView::layOut()
{
    // The layout is rebuilt at the current size, and a null pixmap makes the next paint draw the
    // chart again.
    m_layout.emplace(m_input, QSizeF(size()), font());
    m_picture = QPixmap();
    update();
}

void DriveChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void DriveChartView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font changes the text metrics and a new palette the colours, so both need a new layout
    // and picture.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        layOut();
}

bool DriveChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Returning true keeps the base class from showing the widget's own tooltip instead.
        return true;
    }
    return QWidget::event(event);
}

QString DriveChartView::toolTipAt(const QPointF &at) const
{
    for (const ChartLayout::Mark &mark : m_layout->marks) {
        // A hit is within 5 px horizontally and 8 px vertically of a mark; the first matching mark
        // in the list wins.
        if (std::abs(mark.at.x() - at.x()) <= 5.0 && std::abs(mark.at.y() - at.y()) <= 8.0)
            return mark.toolTip;
    }
    return QString();
}

void DriveChartView::paintEvent(QPaintEvent *)
{
    // The cache is also painted again when the device pixel ratio changes, for example on a move
    // to another screen.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != devicePixelRatioF()) {
        // The pixel size is scaled by the ratio so that the chart stays sharp on high-density
        // screens.
        m_picture = QPixmap(size() * devicePixelRatioF());
        m_picture.setDevicePixelRatio(devicePixelRatioF());
        QPainter picture(&m_picture);
        ChartPainter(ChartPainter::of(palette()), font()).paint(picture, *m_layout);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
    // While the left button is held, a translucent grey band spans the plot's height between the
    // drag's start and its current end.
    if (m_dragStart) {
        const QRectF &plot = m_layout->plot;
        const double left = std::min(*m_dragStart, m_dragEnd);
        painter.fillRect(QRectF(left, plot.top(), std::abs(m_dragEnd - *m_dragStart), plot.height()),
                         QColor::fromRgba(qRgba(0x80, 0x80, 0x80, 0x40)));
    }
    // The mark is drawn over the pixmap on each paint, so moving it never repaints the chart
    // itself.
    paintMarkedDay(painter);
}

// The marked day: a line through it, its point, and its values in a box beside it.
void DriveChartView::paintMarkedDay(QPainter &painter) const
{
    if (!m_marked)
        return;
    const DriveDay &day = m_layout->shownDays.at(*m_marked);
    const QRectF &plot = m_layout->plot;
    const double x = m_layout->x(day.day);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Text), 1.0, Qt::DotLine));
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // The point is drawn only for a day with a recorded free value.
    if (day.freeMb) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1.0));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawEllipse(QPointF(x, m_layout->y(double(*day.freeMb))), 4.0, 4.0);
    }
    const QString text = markedText();
    const QFontMetricsF metrics(font());
    const QSizeF box(metrics.horizontalAdvance(text) + 12.0, metrics.height() + 8.0);
    // The box goes 8 px right of the line and flips to the left when it would pass the plot's
    // right edge. With x 600, box width 150 and plot right 620: 758 > 620, so left becomes
    // max(plot left, 442).
    double left = x + 8.0;
    if (left + box.width() > plot.right())
        left = std::max(plot.left(), x - 8.0 - box.width());
    const QRectF frame(QPointF(left, plot.top() + 4.0), box);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawRect(frame);
    painter.drawText(frame, Qt::AlignCenter, text);
}

void DriveChartView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_layout->shownDays.size();
    // Other keys, and any key on a chart without days, go to the base class.
    if (count == 0 || (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qsizetype step = event->key() == Qt::Key_Left ? -1 : 1;
    // Without a mark, Left starts from count and lands on the last day, and Right starts from -1
    // and lands on the first day; the clamp holds the ends.
    const qsizetype from = m_marked ? *m_marked : (step < 0 ? count : -1);
    markDay(std::clamp<qsizetype>(from + step, 0, count - 1));
}

void DriveChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Only the left button starts a drag.
        m_dragStart = event->position().x();
        m_dragEnd = *m_dragStart;
    }
    QWidget::mousePressEvent(event);
}

void DriveChartView::mouseMoveEvent(QMouseEvent *event)
{
    // Clamping to the plot keeps the drag band and the nearest day inside the drawn area.
    const double x = std::clamp(event->position().x(), m_layout->plot.left(), m_layout->plot.right());
    if (m_dragStart) {
        m_dragEnd = x;
        update();
    }
    // The mark follows the mouse even while dragging.
    markDay(m_layout->nearestDay(x));
}

void DriveChartView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragStart)
        return QWidget::mouseReleaseEvent(event);
    const double start = *m_dragStart;
    m_dragEnd = std::clamp(event->position().x(), m_layout->plot.left(), m_layout->plot.right());
    // Resetting before update() removes the band on the next paint.
    m_dragStart.reset();
    update();
    // A drag under 6 px counts as a click and does not zoom.
    if (std::abs(m_dragEnd - start) < dragPixels)
        return;
    // The pixel ends are turned into days in left-to-right order, and zoomTo widens a too-narrow
    // span.
    zoomTo(m_layout->dayAt(std::min(start, m_dragEnd)), m_layout->dayAt(std::max(start, m_dragEnd)));
}

void DriveChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each left double click goes back one zoom step.
    if (event->button() == Qt::LeftButton)
        zoomOut();
}

void DriveChartView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Leaving the widget removes the mark and its box.
    markDay(std::nullopt);
}
