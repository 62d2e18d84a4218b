#pragma once

#include "drivehistory.h"

#include <QDate>
#include <QMainWindow>

class QComboBox;
class QLabel;
class QAreaSeries;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// The window "Verlauf": capacity and free space of one drive per day as a chart, with the forecast and
// what it rests on under it, as a dashed line down to zero on the likely day and as a band between the
// range's early and late day. A main window, so that screen readers see a frame with its
// title rather than an anonymous panel. Esc closes it; size, place and range are remembered. It only reads
// the database.
class HistoryWindow : public QMainWindow
{
    Q_OBJECT

public:
    enum class Range { Days30, Days90, Days365, Everything };

    // Loads the remembered range (at first the last 90 days) up to pickedDay; throws DatabaseError.
    HistoryWindow(Database &database, const QString &machine, const QString &letter, const QDate &pickedDay,
                  QWidget *parent = nullptr);

    const DriveHistory &history() const { return m_history; }
    Range range() const;
    // Shows the chosen range up to the picked day; throws DatabaseError.
    void setRange(Range range);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createCloseAction();
    void createChart();
    void rangeChosen(int index);
    void showDays(const DriveDays &days, const QDate &from);
    void showForecast(const Forecast &forecast, qint64 shownDays);
    void showForecastBand(const Forecast &forecast, qreal startFree, qreal shownDays);

    DriveHistory m_history;
    QDate m_pickedDay;
    QComboBox *m_range = nullptr;
    QChartView *m_chartView = nullptr;
    QLabel *m_forecastText = nullptr;
    QLabel *m_forecastBasis = nullptr;
    QLineSeries *m_capacity = nullptr;
    QLineSeries *m_free = nullptr;
    QLineSeries *m_forecastLine = nullptr;
    QAreaSeries *m_forecastBand = nullptr;
    QDateTimeAxis *m_dayAxis = nullptr;
    QValueAxis *m_megabyteAxis = nullptr;
};
