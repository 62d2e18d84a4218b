#pragma once

#include <QStyledItemDelegate>

// Draws the items of a grid with a vertical line at their right edge and none between rows, as the
// recorder's grid separates its normal cells.
class GridLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
