#include "textfiltermodel.h"

TextFilterModel::TextFilterModel(int serverColumn, int letterColumn, QObject *parent)
    : QSortFilterProxyModel(parent), m_serverColumn(serverColumn), m_letterColumn(letterColumn)
{
}

void TextFilterModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // One layout change for the whole table: removing the rows range by range would cost the view a pass
    // over every row for each range.
    invalidate();
}

QString TextFilterModel::countText(const QLocale &locale) const
{
    const int total = sourceModel() ? sourceModel()->rowCount() : 0;
    return QStringLiteral("%1 von %2 Zeilen").arg(locale.toString(rowCount()), locale.toString(total));
}

bool TextFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return m_text.isEmpty() || matches(sourceRow, m_serverColumn, sourceParent)
           || matches(sourceRow, m_letterColumn, sourceParent);
}

bool TextFilterModel::matches(int sourceRow, int column, const QModelIndex &sourceParent) const
{
    const QModelIndex cell = sourceModel()->index(sourceRow, column, sourceParent);
    return cell.data(Qt::EditRole).toString().contains(m_text, Qt::CaseInsensitive);
}
