#pragma once

#include "overviewrow.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <vector>

// The command "uebersicht": the overview's rows in its order, as an aligned text table in the viewer's
// formats or as CSV with ISO dates, plain integers and a decimal point.
class OverviewReport
{
public:
    // onlyProblems leaves out the rows whose status is OK; the rows are taken over, not copied.
    OverviewReport(std::vector<OverviewRow> rows, bool onlyProblems);

    QString text(const QLocale &locale) const;
    QByteArray csv() const;

private:
    std::vector<OverviewRow> m_rows;
};
