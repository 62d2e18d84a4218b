#pragma once

#include "csvwriter.h"

#include <QDate>
#include <QMainWindow>

class FilterLine;
class HistoryOpener;
class OverviewFilterModel;
class OverviewModel;
class QCheckBox;
class QLabel;
class QTableView;
class ViewerFleet;

// The window "Übersicht": every drive of the fleet as of a reference day, most urgent first, with its trend,
// the day it will be full and its status. "nur Probleme" hides the OK rows; Enter or a double-click opens
// the drive's "Verlauf". A filter line (Ctrl+F) narrows the rows, Ctrl+C copies rows, "Exportieren…" in
// the table's context menu writes the shown rows as CSV, F5 asks for the rows anew, Esc closes. It opens most
// urgent first, every column in sight and on the screen; size, place, column widths and "nur Probleme" are
// remembered, a sort clicked lasts until it closes. It only reads the database.
class OverviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Asks fleet for the rows as of referenceDay; histories opens the rows' "Verlauf". Throws PlattwartError.
    OverviewWindow(ViewerFleet &fleet, HistoryOpener &histories, const QDate &referenceDay,
                   QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QCheckBox *problemsOnly() const { return m_problemsOnly; }
    FilterLine *filterLine() const { return m_filterLine; }
    QLabel *counts() const { return m_counts; }
    QLabel *rowCount() const { return m_rowCount; }
    const QDate &referenceDay() const { return m_referenceDay; }

    // Asks for the rows of the same day anew; the rows that still exist keep their selection and the top row
    // its place. Throws PlattwartError.
    void refresh();
    // Writes the rows that the table shows as CSV of the form to path; throws PlattwartError.
    void exportTo(const QString &path, CsvWriter::Form form = CsvWriter::Form::Rfc4180) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void createTable();
    void createActions();
    void createStatusBar();
    void restoreState();
    int widthOfAllColumns() const;
    void showCounts();
    void openHistory(const QModelIndex &index);
    void exportShown();

    ViewerFleet &m_fleet;
    HistoryOpener &m_histories;
    QDate m_referenceDay;
    OverviewModel *m_model = nullptr;
    OverviewFilterModel *m_filter = nullptr;
    QCheckBox *m_problemsOnly = nullptr;
    FilterLine *m_filterLine = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_rowCount = nullptr;
};
