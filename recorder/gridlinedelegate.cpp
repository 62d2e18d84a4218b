#include "gridlinedelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

// The inner margin of the original grid's cells.
constexpr int textMargin = 2;

QColor textColour(const QStyleOptionViewItem &cell)
{
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return cell.palette.color(group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

} // namespace

void GridLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The style draws background, selection and focus; the text follows with the grid's own margin.
    cell.text.clear();
    const QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    painter->save();
    painter->setFont(cell.font);
    painter->setPen(textColour(cell));
    painter->drawText(textRect(option.rect), int(cell.displayAlignment) | Qt::TextSingleLine, text);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QRect GridLineDelegate::textRect(const QRect &cell)
{
    // The last pixel column holds the grid line.
    return cell.adjusted(textMargin, 0, -1, 0);
}
