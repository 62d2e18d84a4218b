#pragma once

#include "database.h"
#include "dayquery.h"
#include "thresholds.h"

#include <QMainWindow>

class DayAlertModel;
class DayModel;
class HistoryWindow;
class QAction;
class QDateEdit;
class QTableView;
class QToolButton;

// The viewer's window: a date picker above a grid with every drive row recorded on the picked day; the
// button "Übersicht" beside the picker (Ctrl+U) opens the overview of the fleet as of the picked day.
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createPanel();
    void createOverviewButton(QWidget *panel);
    void createGrid();
    void createStatusBar();
    void FormCreate();
    void datumChange();
    void applyColumnWidths();
    void openHistory(int row);
    HistoryWindow *openHistoryOf(const QString &machine, const QString &letter) const;
    void openOverview();
    void readThresholds();

    QString m_iniPath;
    Database m_database;
    DayQuery m_query;
    Thresholds m_thresholds;       // of "plattwart.ini", for the grid's colours and the overview
    DayModel *m_model = nullptr;
    DayAlertModel *m_alerts = nullptr;
    QAction *m_overviewAction = nullptr;
    QDateEdit *m_datum = nullptr;
    QTableView *m_grid = nullptr;
    bool m_placed = false;
};
