/*
 * Narrows and sorts the overview's rows for the table. The base text filter on server and letter
 * runs first. Then, while only problems are asked for, the source's Status column drops every row
 * whose status is OK.
 */
#include "overviewfiltermodel.h"

#include "overviewmodel.h"

OverviewFilterModel::OverviewFilterModel(QObject *parent)
    : TextFilterModel(OverviewModel::Server, OverviewModel::Laufwerk, parent)
{
    setSortRole(OverviewModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void OverviewFilterModel::setProblemsOnly(bool problemsOnly)
{
    // Setting the same value again skips a refilter pass.
    if (problemsOnly == m_problemsOnly)
        return;
    m_problemsOnly = problemsOnly;
    invalidateRowsFilter();
}

bool OverviewFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!TextFilterModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    if (!m_problemsOnly)
        return true;
    const QModelIndex status = sourceModel()->index(sourceRow, OverviewModel::Status, sourceParent);
    return status.data(Qt::EditRole).toInt() != int(Thresholds::Status::Ok);
}
