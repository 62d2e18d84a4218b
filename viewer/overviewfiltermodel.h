#pragma once

#include "textfiltermodel.h"

// The overview's rows as the table shows them: sorted by a clicked column (by OverviewModel::SortRole;
// unsorted they keep the urgency order), without the OK rows while only problems are asked for, and only
// the rows whose server or letter contain the filter's text.
class OverviewFilterModel : public TextFilterModel
{
    Q_OBJECT

public:
    explicit OverviewFilterModel(QObject *parent = nullptr);

    bool problemsOnly() const { return m_problemsOnly; }
    void setProblemsOnly(bool problemsOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_problemsOnly = false;
};
