#pragma once

#include "chartinput.h"
#include "chartlayout.h"

#include <QList>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <utility>

// The chart of one drive as a widget: ChartLayout at the widget's size, painted by ChartPainter in the
// palette's colours. The mouse, or the left and right keys, show the recorded day under it; a dragged span
// zooms in and zoomOut() (Esc, a double click) goes back one step. The chart is painted once per layout
// and kept, so that the marked day follows the mouse at once even over ten years of days.
class DriveChartView : public QWidget
{
    Q_OBJECT

public:
    explicit DriveChartView(QWidget *parent = nullptr);

    // Shows input from its own span, unzoomed.
    void setInput(ChartInput input);
    const ChartLayout &chartLayout() const { return *m_layout; }

    bool isZoomed() const { return !m_zooms.isEmpty(); }
    // Shows first..last of the input (a day at least two days wide).
    void zoomTo(const QDate &first, const QDate &last);
    void zoomOut();

    // The position in chartLayout().shownDays of the day shown under the mouse or the keys.
    std::optional<qsizetype> markedDay() const { return m_marked; }
    void markDay(std::optional<qsizetype> position);
    // "Mo 14.12.2026: frei 15.360 MB (3,00 %), Kapazität 512.000 MB"; empty without a marked day.
    QString markedText() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void layOut();
    void paintMarkedDay(QPainter &painter) const;
    QString toolTipAt(const QPointF &at) const;

    ChartInput m_input;
    std::optional<ChartLayout> m_layout;
    // The painted chart, kept so that moving the marked day repaints only the mark; null: to be painted.
    QPixmap m_picture;
    QList<std::pair<QDate, QDate>> m_zooms;   // the spans shown before each zoom
    std::optional<qsizetype> m_marked;
    std::optional<double> m_dragStart;
    double m_dragEnd = 0.0;
};
