/*
 * Attaches a copy action to a table view and puts the chosen rows on the clipboard as
 * tab-separated text. rowsToCopy collects row numbers from the selection, falls back to the
 * current index, then sorts them and removes duplicates. tabSeparated writes a header line and one
 * line per row from the model's display role. The object is parented to the view.
 */
#include "gridcopy.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <functional>

namespace {

QString cellText(const QVariant &value)
{
    // Tabs and line breaks would break the grid layout: "a\tb" becomes "a b".
    static const QRegularExpression separators(QStringLiteral("[\t\r\n]"));
    return value.toString().replace(separators, QStringLiteral(" "));
}

QString line(const QAbstractItemModel &model, const std::function<QVariant(int)> &cell)
{
    QStringList cells;
    for (int column = 0; column < model.columnCount(); ++column)
        cells << cellText(cell(column));
    // Every line, including the last, ends with a newline.
    return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

} // namespace

GridCopy::GridCopy(QTableView *view)
    : QObject(view), m_view(view), m_action(new QAction(QStringLiteral("&Kopieren"), view))
{
    m_action->setObjectName(QStringLiteral("actKopieren"));
    m_action->setShortcuts(QKeySequence::Copy);
    // The copy keys act only while the focus is inside this view, so several views can each have
    // their own action.
    m_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_action, &QAction::triggered, this, &GridCopy::copy);
    view->addAction(m_action);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QList<int> GridCopy::rowsToCopy() const
{
    QList<int> rows;
    // selectedIndexes lists one index per cell, so a fully selected row appears once per column.
    for (const QModelIndex &index : m_view->selectionModel()->selectedIndexes())
        rows << index.row();
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows << m_view->currentIndex().row();
    // Sorting puts the rows in model order and unique then drops repeats: 5, 2, 5 becomes 2, 5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString GridCopy::tabSeparated(const QAbstractItemModel &model, const QList<int> &rows)
{
    QString text = line(model, [&model](int column) { return model.headerData(column, Qt::Horizontal); });
    for (int row : rows)
        text += line(model, [&model, row](int column) { return model.index(row, column).data(); });
    return text;
}

void GridCopy::copy() const
{
    const QList<int> rows = rowsToCopy();
    // With nothing selected and no current cell, the clipboard keeps its content.
    if (!rows.isEmpty())
        QGuiApplication::clipboard()->setText(tabSeparated(*m_view->model(), rows));
}
