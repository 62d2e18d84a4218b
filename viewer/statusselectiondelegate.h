#pragma once

#include <QStyledItemDelegate>

// Paints a selected cell that carries a status colour in that colour, framed in the selection's colour, so
// that selecting rows does not hide which of them are critical; other cells as usual.
class StatusSelectionDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
