#pragma once

#include <QList>
#include <QObject>

class QAbstractItemModel;
class QAction;
class QTableView;

// "Kopieren" (the platform's copy keys) on a table: the selected rows, or the current cell's row, as
// tab-separated text with a header line in the table's display texts, for a spreadsheet or a ticket.
class GridCopy : public QObject
{
    Q_OBJECT

public:
    // The action belongs to view and acts while the focus is in it; it is in the view's context menu.
    explicit GridCopy(QTableView *view);

    QAction *action() const { return m_action; }
    // The rows of the view's model that a copy takes, in the shown order.
    QList<int> rowsToCopy() const;
    // The header line and the given rows; a tab or line break inside a cell becomes a blank.
    static QString tabSeparated(const QAbstractItemModel &model, const QList<int> &rows);

private:
    void copy() const;

    QTableView *m_view;
    QAction *m_action;
};
