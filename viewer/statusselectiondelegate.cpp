/*
 * Paints a selected cell that has a background role value as if it were unselected, so the model's
 * colour fills it, and then draws a frame over it in the palette's highlight colour. Any other
 * cell goes to the base painter unchanged.
 */
#include "statusselectiondelegate.h"

#include <QPainter>

namespace {

constexpr int frameWidth = 2;

} // namespace

void StatusSelectionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (!option.state.testFlag(QStyle::State_Selected) || !background.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Clearing the flag on a copy keeps the base painter from filling the cell with the highlight.
    QStyleOptionViewItem unselected(option);
    unselected.state.setFlag(QStyle::State_Selected, false);
    QStyledItemDelegate::paint(painter, unselected, index);

    // The row's frame: top and bottom of every cell, the sides at the row's first and last column.
    const QRect cell = option.rect;
    const QColor highlight = option.palette.color(QPalette::Highlight);
    painter->fillRect(QRect(cell.left(), cell.top(), cell.width(), frameWidth), highlight);
    // bottom() is top + height − 1, so in a 20-pixel cell at top 0 this strip covers pixel rows 18
    // and 19.
    painter->fillRect(QRect(cell.left(), cell.bottom() - frameWidth + 1, cell.width(), frameWidth), highlight);
    if (index.column() == 0)
        painter->fillRect(QRect(cell.left(), cell.top(), frameWidth, cell.height()), highlight);
    if (index.column() == index.model()->columnCount(index.parent()) - 1)
        painter->fillRect(QRect(cell.right() - frameWidth + 1, cell.top(), frameWidth, cell.height()), highlight);
}
