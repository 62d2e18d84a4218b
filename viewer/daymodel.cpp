/*
 * Holds one day's rows in a vector and presents them as a flat, read-only table whose columns
 * follow the Column enum. A constant table indexed by Column supplies the header titles, header
 * tooltips and widths. data() answers the display role with locale-formatted text through
 * displayText, the edit role with typed raw values through rawValue, and the alignment role; other
 * roles get nothing. setRows replaces every row under a model reset.
 */
#include "daymodel.h"

#include "daytext.h"

#include <array>

namespace {

// fixedWidth is 0 where the column's width follows from displayWidth.
struct ColumnInfo
{
    const char *title;
    int displayWidth;
    int fixedWidth;
    const char *toolTip;    // what the column holds, shown when the mouse rests on its title
};

// Titles are the field names; widths in characters and, where fixed, in pixels.
constexpr std::array<ColumnInfo, DayModel::ColumnCount> columns = {{
    {"Server", 15, 0, "Der Rechner, der aufgezeichnet hat"},
    {"Datum", 18, 78, "Der Tag der Aufzeichnung"},
    {"Zeit", 10, 47, "Die Uhrzeit der Aufzeichnung"},
    {"Laufwerk", 11, 54, "Der Laufwerksbuchstabe; C ist das Wurzelverzeichnis /"},
    {"Kapazitaet", 18, 0, "Die Größe des Laufwerks"},
    {"Frei", 19, 0, "Der freie Platz des Laufwerks"},
    {"Prozent", 12, 0, "Der freie Anteil in Prozent der Kapazität"},
}};

// An optional value or a Megabytes.
template<typename Optional>
QVariant optionalVariant(const Optional &value)
{
    // An empty optional becomes a null QVariant, so readers of the edit role can tell a missing
    // value from zero.
    return value ? QVariant(*value) : QVariant();
}

} // namespace

DayModel::DayModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(QLocale::German, QLocale::Germany)
{
}

void DayModel::setRows(std::vector<DayRow> rows)
{
    // The reset brackets the swap so that attached views and proxies drop their old indexes before
    // the rows change.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void DayModel::clear()
{
    setRows({});
}

int DayModel::displayWidth(Column column)
{
    // at() throws std::out_of_range for ColumnCount or any value outside the enum.
    return columns.at(column).displayWidth;
}

int DayModel::fixedColumnWidth(Column column)
{
    return columns.at(column).fixedWidth;
}

int DayModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DayModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DayModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and indexes with a parent before m_rows is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DayRow &dayRow = m_rows[std::size_t(index.row())];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(dayRow, column, m_locale);
    case Qt::EditRole:
        return rawValue(dayRow, column);
    case Qt::TextAlignmentRole:
        // The three number columns are right-aligned so that their digits line up.
        if (column == Kapazitaet || column == Frei || column == Prozent)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections outside the column range are checked here before at() is used, and fall through to
    // the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) {
        if (role == Qt::DisplayRole)
            return QString::fromLatin1(columns.at(section).title);
        if (role == Qt::ToolTipRole)
            return QString::fromUtf8(columns.at(section).toolTip);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DayModel::flags(const QModelIndex &index) const
{
    // Never editable: the viewer only reads the database.
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

QString DayModel::displayText(const DayRow &row, Column column, const QLocale &locale)
{
    switch (column) {
    case Server:
        return row.server;
    case Datum:
        return daytext::date(row.day);
    case Zeit:
        return daytext::time(row.time);
    case Laufwerk:
        return row.letter;
    case Kapazitaet:
        return daytext::megabytes(row.capacityMb, locale);
    case Frei:
        return daytext::megabytes(row.freeMb, locale);
    case Prozent:
        return daytext::percent(row.freePercent, locale);
    // Listed so that the switch covers every enumerator; it falls through to an empty string.
    case ColumnCount:
        break;
    }
    return {};
}

// Datum and Zeit keep their own types, and the numbers pass through optionalVariant, so an empty
// optional comes back as a null QVariant.
QVariant DayModel::rawValue(const DayRow &row, Column column)
{
    switch (column) {
    case Server:
        return row.server;
    case Datum:
        return row.day;
    case Zeit:
        return row.time;
    case Laufwerk:
        return row.letter;
    case Kapazitaet:
        return optionalVariant(row.capacityMb);
    case Frei:
        return optionalVariant(row.freeMb);
    case Prozent:
        return optionalVariant(row.freePercent);
    case ColumnCount:
        break;
    }
    return {};
}
