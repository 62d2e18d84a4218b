#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QAbstractItemModel;
class QTableView;

// A table's selected cells, current cell and top row, remembered by the rows' keys across a new query, so that
// they come back on the rows that still exist.
class ViewState
{
public:
    // keyColumns: the columns whose display texts together name a row.
    ViewState(const QTableView &view, QList<int> keyColumns);

    void restore(QTableView &view) const;

private:
    QString key(const QAbstractItemModel &model, int row) const;

    QList<int> m_keyColumns;
    QList<QPair<QString, int>> m_selected;   // by row key and column
    QString m_current;
    int m_currentColumn = 0;
    QString m_top;
};
