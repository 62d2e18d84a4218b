/*
 * Remembers a table view's selected cells, current cell and top visible row by a text key per row,
 * built from the key columns' display texts, and puts them back after the rows have changed.
 * Construct it while the old rows are shown and call restore once the new ones are in; keys that
 * no longer appear are skipped.
 */
#include "viewstate.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QTableView>

ViewState::ViewState(const QTableView &view, QList<int> keyColumns)
    : m_keyColumns(std::move(keyColumns))
{
    const QAbstractItemModel &model = *view.model();
    for (const QModelIndex &index : view.selectionModel()->selectedIndexes())
        m_selected.append({key(model, index.row()), index.column()});
    if (view.currentIndex().isValid()) {
        m_current = key(model, view.currentIndex().row());
        m_currentColumn = view.currentIndex().column();
    }
    // rowAt gives -1 when no row lies at the top edge, as in an empty table, so no top row is kept
    // then.
    const int top = view.rowAt(0);
    if (top >= 0)
        m_top = key(model, top);
}

void ViewState::restore(QTableView &view) const
{
    const QAbstractItemModel &model = *view.model();
    // Maps each key to its new row number; where two rows share a key, the later row wins.
    QHash<QString, int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.insert(key(model, row), row);

    QItemSelection selection;
    for (const auto &[rowKey, column] : m_selected) {
        const int row = rows.value(rowKey, -1);
        if (row >= 0)
            selection.select(model.index(row, column), model.index(row, column));
    }
    const int current = rows.value(m_current, -1);
    if (current >= 0)
        view.selectionModel()->setCurrentIndex(model.index(current, m_currentColumn), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const int top = rows.value(m_top, -1);
    if (top >= 0)
        view.scrollTo(model.index(top, 0), QAbstractItemView::PositionAtTop);
}

QString ViewState::key(const QAbstractItemModel &model, int row) const
{
    QStringList parts;
    for (int column : m_keyColumns)
        parts << model.index(row, column).data().toString();
    // With a newline between parts, the texts "ab","c" and "a","bc" give different keys.
    return parts.join(QLatin1Char('\n'));
}
