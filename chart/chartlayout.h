#pragma once

#include "chartinput.h"

#include <QDate>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

class QFont;
class QFontMetricsF;

// A drive's chart laid out as plain data: the plot's rectangle, both axes with their ticks and labels, the
// free space and the capacity as polylines (one per run of recorded days, so a day not recorded is a gap),
// the forecast's line and band, the threshold lines, the marks and the legend, all in pixels of a given
// size. It needs no display: only the metrics of the font the labels will be painted in. ChartPainter
// paints it on any QPainter.
struct ChartLayout
{
    struct Tick
    {
        double position;    // x of a time tick, y of a value tick
        QString label;
    };
    struct Threshold
    {
        double y;
        QString label;      // "Warnung 20 %", "Kritisch 50.000 MB"
        bool critical;
    };
    struct Mark
    {
        enum class Kind { CapacityChange, Cleanup };
        Kind kind;
        QDate day;
        QPointF at;
        QString toolTip;
    };
    struct LegendEntry
    {
        enum class Kind { Free, Capacity, Forecast, Band, Warning, Critical, ReferenceDay };
        Kind kind;
        QString text;
        QRectF swatch;
        QPointF textAt;     // the baseline's start
    };

    // Lays input out in size, its labels in font.
    ChartLayout(const ChartInput &input, const QSizeF &size, const QFont &font);

    QSizeF size;
    QRectF plot;
    QDate first;
    QDate last;
    double bottomMb = 0.0;
    double topMb = 1.0;
    QString unit;                       // of the value ticks: "MB", "GB", "TB" or "PB"
    QList<Tick> timeTicks;
    QList<Tick> valueTicks;
    DriveDays shownDays;                // the recorded days in first..last, ascending
    QList<QPolygonF> freeRuns;          // two points or more each
    QList<QPolygonF> capacityRuns;
    QList<QPointF> lonePoints;          // a free space with no recorded neighbour
    QPolygonF forecastLine;
    QPolygonF band;                     // the range: the late edge forward, the early edge back
    std::optional<double> referenceX;
    QList<Threshold> thresholds;
    QList<Mark> marks;
    std::optional<QRectF> stopped;      // from the last recording to the reference day
    QString stoppedText;                // "keine Messungen seit Mo 07.12.2026 (11 Tage)"
    QString message;                    // centred: "keine Messungen", what the forecast still needs
    QList<LegendEntry> legend;

    double x(const QDate &day) const;
    double y(double megabytes) const;
    // The day at x, within first..last.
    QDate dayAt(double x) const;
    // The position in shownDays of the recorded day nearest to x; nothing without one.
    std::optional<qsizetype> nearestDay(double x) const;

private:
    // A threshold's free space in MB with its label.
    struct LimitLine
    {
        double megabytes;
        QString label;
        bool critical;
    };
    static QList<LimitLine> limitLines(const QList<ChartLimit> &limits, std::optional<qint64> capacity);

    double xAfter(double days) const;
    void chooseDays(const ChartInput &input);
    std::pair<double, double> valueSpan(const ChartInput &input, const QList<LimitLine> &lines) const;
    void layOutRuns();
    void layOutForecast(const ChartInput &input);
    void layOutMarks(const ChartInput &input);
    void layOutNotes(const ChartInput &input);
    void layOutLegend(const QFontMetricsF &metrics);
};
