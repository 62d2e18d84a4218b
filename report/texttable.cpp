/*
 * Renders rows of text as aligned columns. addRow stores each row cleaned and cut to the column
 * count, and text measures each column's widest field before padding every line to those widths.
 */
#include "texttable.h"

#include "printabletext.h"

TextTable::TextTable(QList<Column> columns)
    : m_columns(std::move(columns))
{
}

void TextTable::addRow(const QStringList &fields)
{
    QStringList row;
    // Missing fields become empty and extra ones are dropped. Every stored row therefore has
    // exactly one field per column, which text and line index without checks.
    for (int i = 0; i < m_columns.size(); ++i)
        row << printabletext::of(fields.value(i));
    m_rows << row;
}

QString TextTable::text() const
{
    QStringList titles;
    QList<int> widths;
    for (const Column &column : m_columns) {
        titles << column.title;
        widths << int(column.title.size());
    }
    for (const QStringList &row : m_rows) {
        for (int i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], int(row[i].size()));
    }
    QString text = line(titles, widths);
    for (const QStringList &row : m_rows)
        text += line(row, widths);
    return text;
}

QString TextTable::line(const QStringList &fields, const QList<int> &widths) const
{
    QStringList cells;
    for (int i = 0; i < widths.size(); ++i) {
        // Right alignment pads on the left, so numbers line up by their last digit.
        const bool right = m_columns[i].align == Align::Right;
        cells << (right ? fields[i].rightJustified(widths[i]) : fields[i].leftJustified(widths[i]));
    }
    // Two blanks between columns; none at the line's end.
    QString text = cells.join(QStringLiteral("  "));
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text + QLatin1Char('\n');
}
