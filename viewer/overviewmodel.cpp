/*
 * Presents the overview rows as a ten-column table in which each cell answers several roles from
 * one OverviewRow. It gives texts formatted in German, raw values for the edit role, sort values
 * that put empty numbers last, a status background and tool tips explaining the forecast and the
 * status. setRows replaces all rows at once through a model reset.
 */
#include "overviewmodel.h"

#include "alertcolours.h"
#include "daytext.h"
#include <array>
#include <limits>

namespace {

// A header's title and tool tip as UTF-8 text, which headerData turns into a QString.
struct ColumnInfo
{
    const char *title;
    const char *toolTip;    // what the column holds, shown when the mouse rests on its title
};

// In the order of OverviewModel::Column.
constexpr std::array<ColumnInfo, OverviewModel::ColumnCount> columns = {{
    {"Server", "Der Rechner des Laufwerks"},
    {"Laufwerk", "Der Laufwerksbuchstabe; C ist das Wurzelverzeichnis /"},
    {"Datum", "Der Tag der letzten Aufzeichnung bis zum Stichtag"},
    {"Kapazität", "Die Größe des Laufwerks bei der letzten Aufzeichnung"},
    {"Frei", "Der freie Platz bei der letzten Aufzeichnung"},
    {"frei %", "Der freie Anteil in Prozent der Kapazität"},
    {"Trend", "Wie sich der freie Platz je Tag ändert, aus den Aufzeichnungen der letzten Wochen"},
    {"voll am", "Der Tag, an dem das Laufwerk bei diesem Trend voll ist"},
    {"Tage", "Die Tage vom Stichtag bis „voll am“"},
    {"Status", "kritisch, Warnung, veraltet oder OK, nach den Schwellen im Abschnitt [Schwellen] von "
               "„plattwart.ini“; die Zeile sagt, warum"},
}};

// "weniger als 20 % frei", "weniger als 20 % und 50.000 MB frei".
QString below(const Thresholds::SpaceLimit &limit, const QLocale &locale)
{
    // Without a megabyte limit the text names only the share; with one it names both, joined by
    // „und“.
    const QString share = daytext::percent(limit.percent, locale);
    if (!limit.megabytes)
        return QStringLiteral("weniger als %1 frei").arg(share);
    return QStringLiteral("weniger als %1 und %2 frei").arg(share, daytext::megabytes(*limit.megabytes, locale));
}

// Why a row has its status: the limits that judge it; where the free files bring it, their limit.
QString statusReason(const OverviewRow &row, const QLocale &locale)
{
    const Thresholds::Limits &limits = row.limits;
    // When the free files decide the status, the reason names the file limit of that status: the
    // critical one for a critical row, else the warning one, with the latest free and total file
    // counts.
    if (row.filesDecide()) {
        const Thresholds::FileLimit &limit
            = row.status == Thresholds::Status::Critical ? limits.filesCritical : limits.filesWarning;
        const FileCounts &files = *row.latest.files;
        return QStringLiteral("%1: weniger als %2 der Dateien frei (%3 von %4)")
            .arg(Thresholds::statusText(row.status), daytext::percent(limit.percent, locale),
                 locale.toString(files.free), locale.toString(files.total));
    }
    switch (row.status) {
    case Thresholds::Status::Critical:
        // A chained arg fills the lowest marker left, so %1 takes the space limit and %2 the day
        // count.
        return QStringLiteral("kritisch: %1, schon voll oder voll in höchstens %2 Tagen")
            .arg(below(limits.critical, locale)).arg(limits.forecastCriticalDays);
    case Thresholds::Status::Warning:
        return QStringLiteral("Warnung: %1 oder voll in höchstens %2 Tagen")
            .arg(below(limits.warning, locale)).arg(limits.forecastDays);
    case Thresholds::Status::Stale:
        return QStringLiteral("veraltet: die letzte Aufzeichnung liegt mehr als %1 Tage vor dem Stichtag")
            .arg(limits.staleDays);
    // OK leaves the switch and takes the text after it, which names all three limits the row stays
    // within.
    case Thresholds::Status::Ok:
        break;
    }
    return QStringLiteral("OK: nicht %1, nicht voll in den nächsten %2 Tagen, aufgezeichnet bis %3 Tage vor dem "
                          "Stichtag").arg(below(limits.warning, locale)).arg(limits.forecastDays).arg(limits.staleDays);
}

// An optional value or a Megabytes.
template<typename Optional>
QVariant optionalVariant(const Optional &value)
{
    // An empty optional gives an invalid QVariant, so the edit role holds no value for a missing
    // number rather than zero.
    return value ? QVariant(*value) : QVariant();
}

// An empty number sorts after every other.
template<typename Optional>
QVariant sortable(const Optional &value)
{
    using Value = std::decay_t<decltype(*value)>;
    // An empty value becomes the largest value of its type, so in ascending order missing numbers
    // follow every real one; an empty daysLeft, for example, sorts after any real count of days.
    return QVariant(value ? *value : std::numeric_limits<Value>::max());
}

} // namespace

// The locale is fixed to German, so numbers and percents read the same whatever the system's
// locale is.
OverviewModel::OverviewModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(QLocale::German, QLocale::Germany)
{
}

void OverviewModel::setRows(std::vector<OverviewRow> rows)
{
    // The reset tells attached views and the filter model that every row may have changed, so the
    // proxy rebuilds its mapping.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int OverviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OverviewModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes, or ones with a parent, get an empty value instead of reaching into m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OverviewRow &row = m_rows[std::size_t(index.row())];
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::EditRole:
        return rawValue(row, column);
    case SortRole:
        return sortValue(row, column);
    // Every column of a row shares the status colour.
    case Qt::BackgroundRole:
        return alertcolours::ofStatus(row.status);
    case Qt::ToolTipRole:
        // The forecast's range and basis where its day and trend show.
        if (column == Trend || column == VollAm || column == Tage)
            return row.forecast.toolTip(m_locale);
        if (column == Status)
            return statusReason(row, m_locale);
        return {};
    case Qt::TextAlignmentRole:
        // Kapazität through Trend, plus Tage, align right; this range relies on the enum's order.
        // Dates and texts align left.
        if ((column >= Kapazitaet && column <= Trend) || column == Tage)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal titles within the column range come from the table; vertical headers and
    // other roles fall back to the base class.
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount) {
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(columns.at(std::size_t(section)).title);
        if (role == Qt::ToolTipRole)
            return QString::fromUtf8(columns.at(std::size_t(section)).toolTip);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString OverviewModel::displayText(const OverviewRow &row, Column column) const
{
    // ColumnCount is no real column; it and any value outside the enum end in an empty string.
    switch (column) {
    case Server:
        return row.latest.server;
    case Laufwerk:
        return row.latest.letter;
    case Datum:
        return daytext::date(row.latest.day);
    case Kapazitaet:
        return daytext::size(row.latest.capacityMb, m_locale);
    case Frei:
        return daytext::size(row.latest.freeMb, m_locale);
    case Prozent:
        return daytext::percent(row.latest.freePercent, m_locale);
    case Trend:
        return row.trendText(m_locale);
    case VollAm:
        return row.fullOnText();
    case Tage:
        return daytext::days(row.daysLeft(), m_locale);
    case Status:
        return row.statusText();
    case ColumnCount:
        break;
    }
    return {};
}

QVariant OverviewModel::rawValue(const OverviewRow &row, Column column)
{
    switch (column) {
    case Server:
        return row.latest.server;
    case Laufwerk:
        return row.latest.letter;
    case Datum:
        return row.latest.day;
    case Kapazitaet:
        return optionalVariant(row.latest.capacityMb);
    case Frei:
        return optionalVariant(row.latest.freeMb);
    case Prozent:
        return optionalVariant(row.latest.freePercent);
    case Trend:
        return optionalVariant(row.trendMbPerDay());
    case VollAm:
        return row.forecast.fullDay();
    case Tage:
        return optionalVariant(row.daysLeft());
    case Status:
        return int(row.status);
    case ColumnCount:
        break;
    }
    return {};
}

QVariant OverviewModel::sortValue(const OverviewRow &row, Column column)
{
    // Numeric columns sort through sortable so that empty cells come last; VollAm shares Tage's
    // key, so both columns order alike.
    switch (column) {
    case Kapazitaet:
        return sortable(row.latest.capacityMb);
    case Frei:
        return sortable(row.latest.freeMb);
    case Prozent:
        return sortable(row.latest.freePercent);
    case Trend:
        return sortable(row.trendMbPerDay());
    case VollAm:
    case Tage:
        // A full day is a number of days after the same reference day.
        return sortable(row.daysLeft());
    case Server:
    case Laufwerk:
    case Datum:
    case Status:
    case ColumnCount:
        break;
    }
    // Server, Laufwerk, Datum and Status sort by their edit-role values, which the filter compares
    // case-insensitively and locale-aware for text.
    return rawValue(row, column);
}
