#pragma once

#include <QStyledItemDelegate>

// Draws the items of a grid as the recorder's grid draws its normal cells: the text 2 pixels in from the
// cell's left edge, cut off at the cell's edge rather than elided, and a vertical line at the right edge
// with none between rows. The survey sets its column widths for that margin, so a cell never loses
// characters to the style's wider margins or an ellipsis.
class GridLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the text of a cell with the rectangle cell goes; it is clipped to this rectangle.
    static QRect textRect(const QRect &cell);
};
