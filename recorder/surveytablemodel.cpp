/*
 * Exposes a SurveyTable to a Qt view by shifting indices by one: model row r is table row r+1 and
 * model column c is table column c+1, so the table's row 0 and column 0 serve as headers. setTable
 * replaces the whole copy inside a model reset.
 */
#include "surveytablemodel.h"

SurveyTableModel::SurveyTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SurveyTableModel::setTable(const SurveyTable &table)
{
    beginResetModel();
    m_table = table;
    endResetModel();
}

int SurveyTableModel::rowCount(const QModelIndex &parent) const
{
    // A table that holds only its title row gives no item rows.
    return parent.isValid() ? 0 : m_table.rowCount() - 1;
}

int SurveyTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount() - 1;
}

QVariant SurveyTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_table.cell(index.row() + 1, tableColumn(index.column()));
}

QVariant SurveyTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_table.cell(0, tableColumn(section));
    // The vertical header shows the Letter cell of the drive row.
    return m_table.cell(section + 1, SurveyTable::Letter);
}

Qt::ItemFlags SurveyTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
