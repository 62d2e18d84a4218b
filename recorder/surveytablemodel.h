#pragma once

#include "surveytable.h"

#include <QAbstractTableModel>

// The survey table for the grid Gitter: row 0 of the table becomes the horizontal header (the fixed
// row), column 0 the vertical header (the fixed column); the drive rows' other cells are the items.
// Items can be selected, not edited.
class SurveyTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SurveyTableModel(QObject *parent = nullptr);

    void setTable(const SurveyTable &table);
    const SurveyTable &table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The table column shown in a model column.
    static int tableColumn(int modelColumn) { return modelColumn + 1; }

private:
    SurveyTable m_table;
};
