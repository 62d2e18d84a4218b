#pragma once

#include "filecounts.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// The survey's table of texts: a header row (row 0) and one row per listed drive, eight columns wide.
class SurveyTable
{
public:
    enum Column {
        Letter,
        Name,
        Type,
        Capacity,
        Free,
        FreePercent,
        Serial,
        FileSystem,
        ColumnCount
    };

    // The sum of all column widths in pixels.
    static constexpr int totalColumnWidth = 550;

    // A table of the header row alone.
    SurveyTable();

    int rowCount() const;
    int columnCount() const;
    // The text of a cell; empty outside the table.
    QString cell(int row, int column) const;
    static int columnWidth(int column);

    // Appends a row of empty cells and gives its index.
    int addRow();
    void setCell(int row, int column, const QString &text);
    // A drive row's file counts, which the recorder keeps and no column shows; none outside the table and
    // where the file system sets no limit.
    std::optional<FileCounts> files(int row) const;
    void setFiles(int row, const std::optional<FileCounts> &files);

private:
    using Row = std::array<QString, ColumnCount>;
    QList<Row> m_rows;
    QList<std::optional<FileCounts>> m_files;
};
