#pragma once

#include "driveday.h"
#include "forecast.h"

#include <QByteArray>
#include <QDate>
#include <QImage>

class QPainter;

// A small picture of one drive: its free space over the last 90 days as a filled line and the forecast's
// line, dashed, from the reference day 30 days on, painted at twice its size so that it is sharp on high-density screens. It holds
// no text (the report writes the scale beside it), so painting needs no fonts and no display.
class DriveChart
{
public:
    // The size as the page lays it out, in CSS pixels.
    static constexpr int width = 280;
    static constexpr int height = 80;
    static constexpr int pixelRatio = 2;
    static constexpr int pastDays = 90;
    static constexpr int futureDays = 30;

    // days: ascending; only those of the 90 days up to referenceDay are drawn.
    DriveChart(DriveDays days, Forecast forecast, const QDate &referenceDay);

    // The first day drawn.
    QDate firstDay() const { return m_referenceDay.addDays(1 - pastDays); }
    // The top of the vertical scale in MB (its bottom is 0).
    qint64 topMb() const { return m_topMb; }
    // Whether any recorded free space lies in the 90 days.
    bool hasData() const;

    QImage image() const;
    // The picture as PNG of 256 colours, a few KB.
    QByteArray png() const;

private:
    void paintFreeSpace(QPainter &painter) const;
    void paintForecast(QPainter &painter) const;
    double x(const QDate &day) const;
    double y(double megabytes) const;

    DriveDays m_days;
    Forecast m_forecast;
    QDate m_referenceDay;
    qint64 m_topMb = 1;
};
