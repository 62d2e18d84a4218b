#include "gridlinedelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// The inner margin of the original grid's cells.
constexpr int textMargin = 2;
// The narrowest that a text is drawn to fit its cell, in percent of its normal width.
constexpr int narrowestStretch = 80;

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
    const QRect area = textRect(option.rect);
    painter->setFont(fittingFont(cell.font, text, area.width()));
    painter->setPen(textColour(cell));
    painter->drawText(area, int(cell.displayAlignment) | Qt::TextSingleLine, text);
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QRect GridLineDelegate::textRect(const QRect &cell)
{
    // The last pixel column holds the grid line.
    return cell.adjusted(textMargin, 0, -1, 0);
}

QFont GridLineDelegate::fittingFont(const QFont &font, const QString &text, int width)
{
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance <= width || advance <= 0)
        return font;
    QFont narrower = font;
    // Glyph advances round to whole pixels, so the first guess may still be a pixel too wide.
    for (int stretch = std::max(narrowestStretch, 100 * width / advance); stretch >= narrowestStretch; --stretch) {
        narrower.setStretch(stretch);
        if (QFontMetrics(narrower).horizontalAdvance(text) <= width)
            break;
    }
    return narrower;
}
