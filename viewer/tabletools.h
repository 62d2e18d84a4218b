#pragma once

#include <QObject>

class FilterLine;
class QAction;
class QModelIndex;
class QLabel;
class QTableView;
class QWidget;
class TextFilterModel;

// The desktop tools around a window's table: the filter line feeding the text filter, Ctrl+F to reach it,
// Enter in it to open the first shown row and Down to move into the table, the row count in the status line
// (or that there is no connection), and in the table's context menu "Verlauf öffnen" (as Enter on the row),
// "Kopieren" (GridCopy), "Exportieren…" and "Aktualisieren" (F5). The window connects the last two to its own
// work, and opening a row to the table's activated signal.
class TableTools : public QObject
{
    Q_OBJECT

public:
    // All belong to window, and filter is the table's model.
    TableTools(QWidget *window, QTableView *table, FilterLine *filterLine, TextFilterModel *filter, QLabel *rowCount);

    QAction *findAction() const { return m_find; }
    QAction *refreshAction() const { return m_refresh; }
    QAction *exportAction() const { return m_export; }

    // Where there is no connection, the status line says so instead of counting rows.
    void showConnection(bool connected);

private:
    void showRowCount();
    void open(const QModelIndex &index);
    void enterTable();

    QTableView *m_table;
    FilterLine *m_filterLine;
    TextFilterModel *m_filter;
    QLabel *m_rowCount;
    QAction *m_find = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_export = nullptr;
    bool m_connected = true;
};
