#pragma once

#include <QStyledItemDelegate>

// Draws the items of a grid as the recorder's grid draws its normal cells: the text 2 pixels in from the
// cell's left edge, never elided, and a vertical line at the right edge with none between rows. The survey
// sets its column widths for that margin and the design's font; where this machine's font draws a text wider
// than its cell, the text is drawn a little narrower, so that a cell never loses characters.
class GridLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the text of a cell with the rectangle cell goes; it is clipped to this rectangle.
    static QRect textRect(const QRect &cell);
    // font, horizontally condensed as far as text needs to fit width (down to 80 %).
    static QFont fittingFont(const QFont &font, const QString &text, int width);
};
