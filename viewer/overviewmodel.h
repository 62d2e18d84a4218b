#pragma once

#include "overviewrow.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <vector>

// The overview's rows as a read-only table: German display texts, raw values for the edit role, values for
// sorting (SortRole) that order empty cells after the others, and the background of problem rows.
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Server, Laufwerk, Datum, Kapazitaet, Frei, Prozent, Trend, VollAm, Tage, Status, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;

    explicit OverviewModel(QObject *parent = nullptr);

    // rows in the order that the window shows before a column is sorted.
    void setRows(std::vector<OverviewRow> rows);
    const OverviewRow &row(int index) const { return m_rows.at(std::size_t(index)); }
    const std::vector<OverviewRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString displayText(const OverviewRow &row, Column column) const;
    static QVariant rawValue(const OverviewRow &row, Column column);
    static QVariant sortValue(const OverviewRow &row, Column column);

    std::vector<OverviewRow> m_rows;
    QLocale m_locale;
};
