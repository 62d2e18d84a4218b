#include "textfiltermodel.h"

TextFilterModel::TextFilterModel(int serverColumn, int letterColumn, QObject *parent)
    : QSortFilterProxyModel(parent), m_serverColumn(serverColumn), m_letterColumn(letterColumn)
{
}

void TextFilterModel::setText(const QString &text)
{
    const QString folded = text.toCaseFolded();
    if (folded == m_text)
        return;
    m_text = folded;
    // One layout change for the whole table: removing the rows range by range would cost the view a pass
    // over every row for each range.
    invalidate();
}

QString TextFilterModel::countText(const QLocale &locale) const
{
    const int total = sourceModel() ? sourceModel()->rowCount() : 0;
    return QStringLiteral("%1 von %2 Zeilen").arg(locale.toString(rowCount()), locale.toString(total));
}

// The rows' texts are forgotten before the source's rows change and read again afterwards: the proxy filters
// the changed rows in between, asking the source itself. A change of values comes without warning and is
// filtered again once the texts are read.
void TextFilterModel::setSourceModel(QAbstractItemModel *model)
{
    QSortFilterProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &TextFilterModel::forgetSearched);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &TextFilterModel::forgetSearched);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &TextFilterModel::forgetSearched);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TextFilterModel::forgetSearched);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &TextFilterModel::forgetSearched);
    connect(model, &QAbstractItemModel::modelReset, this, &TextFilterModel::readSearched);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TextFilterModel::readSearched);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TextFilterModel::readSearched);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TextFilterModel::readSearched);
    connect(model, &QAbstractItemModel::rowsMoved, this, &TextFilterModel::readSearched);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
        const bool searchedColumn = (from.column() <= m_serverColumn && m_serverColumn <= to.column())
                                    || (from.column() <= m_letterColumn && m_letterColumn <= to.column());
        // New colours or tooltips leave the searched values as they are.
        const bool searchedRole = roles.isEmpty() || roles.contains(Qt::EditRole) || roles.contains(Qt::DisplayRole);
        if (!searchedColumn || !searchedRole)
            return;
        readSearched();
        invalidateRowsFilter();
    });
    readSearched();
}

// Rows are numbered as shown, 1 to the count in the status line, not by their place among all rows.
QVariant TextFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool TextFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    if (sourceRow < m_searched.size())
        return m_searched.at(sourceRow).contains(m_text);
    return searched(sourceRow, sourceParent).contains(m_text);
}

// Server and letter with a line break between them, which a filter line's text never holds.
QString TextFilterModel::searched(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel &source = *sourceModel();
    const QString both = source.index(sourceRow, m_serverColumn, sourceParent).data(Qt::EditRole).toString()
                         + QLatin1Char('\n')
                         + source.index(sourceRow, m_letterColumn, sourceParent).data(Qt::EditRole).toString();
    return both.toCaseFolded();
}

void TextFilterModel::forgetSearched()
{
    m_searched.clear();
}

void TextFilterModel::readSearched()
{
    m_searched.clear();
    const int rows = sourceModel()->rowCount();
    m_searched.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_searched.append(searched(row, {}));
}
