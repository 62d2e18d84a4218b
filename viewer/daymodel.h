#pragma once

#include "dayrow.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

// The rows of one day as a read-only table: raw values for the edit role, German display texts.
class DayModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Server, Datum, Zeit, Laufwerk, Kapazitaet, Frei, Prozent, ColumnCount };

    explicit DayModel(QObject *parent = nullptr);

    void setRows(std::vector<DayRow> rows);
    void clear();
    const DayRow &row(int index) const { return m_rows.at(std::size_t(index)); }

    // The field's display width in characters, from which a grid column's width follows.
    static int displayWidth(Column column);
    // A fixed column width in pixels; 0 when the width follows from the display width.
    static int fixedColumnWidth(Column column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The display text of a value as the grid shows it, numbers in locale's form.
    static QString displayText(const DayRow &row, Column column, const QLocale &locale);

private:
    static QVariant rawValue(const DayRow &row, Column column);

    std::vector<DayRow> m_rows;
    QLocale m_locale;
};
