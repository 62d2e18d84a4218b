#pragma once

#include "overviewrow.h"

#include <QDate>
#include <QMainWindow>
#include <vector>

class Database;
class OverviewFilterModel;
class OverviewModel;
class QCheckBox;
class QLabel;
class QTableView;

// The window "Übersicht": every drive of the fleet as of a reference day, most urgent first, with its trend,
// the day it will be full and its status. "nur Probleme" hides the OK rows; Enter or a double-click opens
// the drive's "Verlauf". It only reads the database.
class OverviewWindow : public QMainWindow
{
    Q_OBJECT

public:
    // rows: OverviewQuery's rows for referenceDay; database serves the "Verlauf" windows.
    OverviewWindow(Database &database, const QDate &referenceDay, std::vector<OverviewRow> rows,
                   QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    QCheckBox *problemsOnly() const { return m_problemsOnly; }
    QLabel *counts() const { return m_counts; }

private:
    void createControls();
    void createTable();
    void createStatusBar();
    void showCounts();
    void openHistory(const QModelIndex &index);

    Database &m_database;
    QDate m_referenceDay;
    OverviewModel *m_model = nullptr;
    OverviewFilterModel *m_filter = nullptr;
    QCheckBox *m_problemsOnly = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_counts = nullptr;
};
