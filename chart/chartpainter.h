#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QPalette;
class QRectF;
class QString;
struct ChartLayout;

// Paints a ChartLayout on any QPainter: a widget, a QImage for the mail, a printer or a PDF. Its colours
// come from a palette, so a dark theme stays legible; the series keep their hues in both.
class ChartPainter
{
public:
    struct Colours
    {
        QColor background;
        QColor text;
        QColor grid;
        QColor free;
        QColor capacity;
        QColor forecast;
        QColor band;
        QColor warning;
        QColor critical;
        QColor referenceDay;
        QColor stopped;
    };

    // The colours of a light page, as the mail shows it.
    static Colours light();
    // The colours for a palette: its base and text, the series' hues lighter on a dark base.
    static Colours of(const QPalette &palette);

    ChartPainter(Colours colours, QFont font);

    void paint(QPainter &painter, const ChartLayout &layout) const;

private:
    void paintAxes(QPainter &painter, const ChartLayout &layout) const;
    void paintSeries(QPainter &painter, const ChartLayout &layout) const;
    void paintForecast(QPainter &painter, const ChartLayout &layout) const;
    void paintMarks(QPainter &painter, const ChartLayout &layout) const;
    void paintNotes(QPainter &painter, const ChartLayout &layout) const;
    void paintLegend(QPainter &painter, const ChartLayout &layout) const;
    void paintNote(QPainter &painter, const QRectF &box, const QString &text, const QColor &fill) const;

    Colours m_colours;
    QFont m_font;
};
