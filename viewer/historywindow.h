#pragma once

#include "drivehistory.h"
#include "thresholds.h"

#include <QDate>
#include <QMainWindow>

class DriveChartView;
class QCheckBox;
class QComboBox;
class QLabel;

// The window "Verlauf – BUILD01 C:": capacity and free space of one drive per day as a chart, with the
// forecast and what it rests on under it, as a dashed line down to zero on the likely day and as a band
// between the range's early and late day, and the drive's thresholds as lines. A main window, so that
// screen readers see a frame with its title rather than an anonymous panel. Esc goes back from a zoom, else
// closes it; size, place, range and "mit Kapazität" are remembered. It only reads the database.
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
    // The thresholds whose lines the chart draws (at first the defaults); a database error shows in a box.
    void setThresholds(const Thresholds &thresholds);
    const DriveChartView &chart() const { return *m_chart; }
    // The shown days as the day grid copies them: a header line and one tab-separated line a day.
    QString shownDaysText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createActions();
    void rangeChosen(int index);
    void showChart();
    void copyShownDays() const;
    void escapePressed();

    DriveHistory m_history;
    QDate m_pickedDay;
    Thresholds::Limits m_limits;
    QComboBox *m_range = nullptr;
    QCheckBox *m_withCapacity = nullptr;
    DriveChartView *m_chart = nullptr;
    QLabel *m_forecastText = nullptr;
    QLabel *m_forecastBasis = nullptr;
};
