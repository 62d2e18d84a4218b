#pragma once

#include "chartlayout.h"
#include "driveday.h"
#include "forecast.h"

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QImage>

// The mail's picture of one drive: the chart of the last 90 days and the forecast with its range as a band,
// small axis labels, painted at twice its size so that it is sharp on high-density screens. Its labels need
// the fonts of a QGuiApplication (the offscreen platform will do).
class DriveChart
{
public:
    // The size as the page lays it out, in CSS pixels.
    static constexpr int width = 280;
    static constexpr int height = 120;
    static constexpr int pixelRatio = 2;
    static constexpr int pastDays = 90;

    // days: ascending; only those of the 90 days up to referenceDay are drawn.
    DriveChart(DriveDays days, Forecast forecast, const QDate &referenceDay);

    // The first day drawn.
    QDate firstDay() const { return m_layout.first; }
    // The top of the vertical scale in MB.
    qint64 topMb() const { return qint64(m_layout.topMb); }
    // Whether any recorded free space lies in the 90 days.
    bool hasData() const;

    QImage image() const;
    // The picture as PNG of at most 32 colours, about 4 KB.
    QByteArray png() const;

private:
    static QFont labelFont();

    ChartLayout m_layout;
};
