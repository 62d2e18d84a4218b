#pragma once

#include "csvwriter.h"
#include "database.h"
#include "dayquery.h"
#include "historyopener.h"

#include <QMainWindow>

class DayAlertModel;
class DayModel;
class FilterLine;
class QAction;
class QDateEdit;
class QLabel;
class QTableView;
class QToolButton;
class TextFilterModel;
class ViewerConnection;
class ViewerFleet;

// The viewer's window: a date picker above a grid with every drive row recorded on the picked day; the
// button "Übersicht" beside the picker (Ctrl+U, wherever the focus is) opens the overview of the fleet as of
// the picked day, Enter or a double-click on a row the drive's "Verlauf"; each of them asks for what it
// shows itself. A filter line (Ctrl+F) narrows the grid, Ctrl+C copies rows, "Exportieren…" in the grid's
// context menu writes the shown rows as CSV, F5 runs the day query again. Size, place and column widths are
// remembered. A connection that failed or was lost is opened again by F5, a date change, "Übersicht" and
// "Verlauf"; the status bar says "Keine Verbindung zur Datenbank" while there is none.
class Tfanzeige : public QMainWindow
{
    Q_OBJECT

public:
    // iniPath names the configuration file from which the connection string is read.
    explicit Tfanzeige(const QString &iniPath, QWidget *parent = nullptr);
    ~Tfanzeige() override;

    QDateEdit *datum() const { return m_datum; }
    QTableView *grid() const { return m_grid; }
    DayModel *model() const { return m_model; }
    QAction *overviewAction() const { return m_overviewAction; }
    QAction *refreshAction() const { return m_refreshAction; }
    FilterLine *filterLine() const { return m_filterLine; }
    QLabel *rowCount() const { return m_rowCount; }

    // Writes the rows that the grid shows as CSV of the form to path; throws PlattwartError.
    void exportTo(const QString &path, CsvWriter::Form form = CsvWriter::Form::Rfc4180) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createPanel();
    void createOverviewButton(QWidget *panel);
    void createFilterLine(QWidget *panel);
    void createGrid();
    void createActions();
    void createStatusBar();
    void connectFleet();
    void FormCreate();
    void datumChange();
    void refresh();
    void applyColumnWidths();
    const DayRow &dayRowAt(const QModelIndex &shown) const;
    void openHistory(const QModelIndex &index);
    void openOverview();
    void exportShown();

    Database m_database;
    DayQuery m_query;
    ViewerConnection *m_connection;   // opens m_database again where it failed or was lost
    HistoryOpener m_histories;
    ViewerFleet *m_fleet = nullptr;   // the thresholds for the grid's colours, the overview's rows
    DayModel *m_model = nullptr;
    DayAlertModel *m_alerts = nullptr;
    TextFilterModel *m_filter = nullptr;
    QAction *m_overviewAction = nullptr;
    QAction *m_refreshAction = nullptr;
    QDateEdit *m_datum = nullptr;
    FilterLine *m_filterLine = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_rowCount = nullptr;
    bool m_placed = false;
};
