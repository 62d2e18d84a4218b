#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table as plain text in aligned columns, for a terminal or a mail: a title line, then one line per row.
class TextTable
{
public:
    enum class Align { Left, Right };
    struct Column
    {
        QString title;
        Align align = Align::Left;
    };

    explicit TextTable(QList<Column> columns);

    // Control characters in a field (a line break in a machine's name) show as blanks, so a row stays one line.
    void addRow(const QStringList &fields);
    QString text() const;

private:
    QString line(const QStringList &fields, const QList<int> &widths) const;

    QList<Column> m_columns;
    QList<QStringList> m_rows;
};
