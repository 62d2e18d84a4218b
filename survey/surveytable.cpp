/*
 * Keeps the survey's texts in fixed-width rows, with a parallel list of file counts that holds one
 * entry per row, the header included.
 */
#include "surveytable.h"

namespace {

struct ColumnHead
{
    const char *text;
    int width;
};

// Indexed by Column; the widths add up to totalColumnWidth: 20 + 100 + 100 + 80 + 80 + 55 + 60 +
// 55 = 550.
constexpr ColumnHead columnHeads[SurveyTable::ColumnCount] = {
    {"", 20},
    {"Name", 100},
    {"TYP", 100},
    {"Kapazität", 80},
    {"Frei", 80},
    {"Frei in %", 55},
    {"Serien-Nr", 60},
    {"Filesystem", 55},
};

bool isColumn(int column)
{
    return column >= 0 && column < SurveyTable::ColumnCount;
}

} // namespace

SurveyTable::SurveyTable()
{
    Row header;
    for (int column = 0; column < ColumnCount; ++column)
        header[column] = QString::fromUtf8(columnHeads[column].text);
    m_rows.append(header);
    // The header gets a file-count entry too, so both lists keep the same size and one row index
    // fits both.
    m_files.append(std::nullopt);
}

int SurveyTable::rowCount() const
{
    return int(m_rows.size());
}

int SurveyTable::columnCount() const
{
    return ColumnCount;
}

QString SurveyTable::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || !isColumn(column))
        return {};
    return m_rows[row][column];
}

int SurveyTable::columnWidth(int column)
{
    return isColumn(column) ? columnHeads[column].width : 0;
}

int SurveyTable::addRow()
{
    m_rows.append(Row{});
    m_files.append(std::nullopt);
    return rowCount() - 1;
}

void SurveyTable::setCell(int row, int column, const QString &text)
{
    if (row >= 0 && row < rowCount() && isColumn(column))
        m_rows[row][column] = text;
}

std::optional<FileCounts> SurveyTable::files(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_files[row];
}

void SurveyTable::setFiles(int row, const std::optional<FileCounts> &files)
{
    // Row 0 is refused here, unlike in setCell, so the header's file counts stay none.
    if (row > 0 && row < rowCount())
        m_files[row] = files;
}
