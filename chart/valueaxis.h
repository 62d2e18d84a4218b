#pragma once

#include <QList>
#include <QString>

class QFontMetricsF;

// The value axis of a drive's chart: from a span of MB and the height it gets, steps of 1, 2 or 5 times a
// power of ten in the largest unit that keeps its numbers small (MB, GB, TB, PB; 1 GB = 1024 MB, as the
// recorder counts a MB as 1024 × 1024 bytes), with German labels.
class ValueAxis
{
public:
    struct Tick
    {
        double megabytes;
        QString label;
    };

    // low..high in MB; about one tick every spacing pixels of height.
    ValueAxis(double low, double high, double height, double spacing);

    double bottom() const { return m_bottom; }
    double top() const { return m_top; }
    const QString &unit() const { return m_unit; }
    const QList<Tick> &ticks() const { return m_ticks; }
    // The widest label.
    double labelWidth(const QFontMetricsF &metrics) const;

    // "15.360 MB", "15,0 GB", "3,0 PB": an amount in MB as a reader takes it in, three figures at most
    // after the unit is chosen (MB stay whole, as in the day grid).
    static QString text(double megabytes);

private:
    double m_bottom = 0.0;
    double m_top = 1.0;
    QString m_unit;
    QList<Tick> m_ticks;
};
