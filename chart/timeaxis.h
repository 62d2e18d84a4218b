#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QFontMetricsF;

// The time axis of a drive's chart: from the days shown and the width they get, ticks on days
// ("Mo 14.12."), weeks (their Mondays, "14.12."), months ("Dez 2026") or years ("2026"), the finest unit
// whose labels fit side by side.
class TimeAxis
{
public:
    enum class Unit { Day, Week, Month, Year };

    struct Tick
    {
        QDate day;
        QString label;
    };

    TimeAxis(const QDate &first, const QDate &last, double width, const QFontMetricsF &metrics);

    Unit unit() const { return m_unit; }
    const QList<Tick> &ticks() const { return m_ticks; }

    // "Mo 14.12.2026": a day as the chart's tooltips name it.
    static QString dayText(const QDate &day);

private:
    struct Step
    {
        Unit unit;
        int count;
    };
    static QList<Tick> ticksOf(const QDate &first, const QDate &last, Step step);
    static QString label(const QDate &day, Unit unit);

    Unit m_unit = Unit::Day;
    QList<Tick> m_ticks;
};
