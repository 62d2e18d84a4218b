#include "dayquery.h"

#include "recordingreader.h"

DayQuery::DayQuery(Database &database)
    : m_database(database)
{
}

QStringList DayQuery::lines(const QDate &day)
{
    return RecordingReader::dayQueryLines(day);
}

std::vector<DayRow> DayQuery::run(const QDate &day)
{
    std::vector<DayRow> rows = RecordingReader(m_database).dayRows(day);
    for (DayRow &row : rows)
        queryCalcFields(row);
    return rows;
}

void DayQuery::queryCalcFields(DayRow &row)
{
    // The product is formed in floating point: Frei × 100 leaves the 32-bit range above 21474836 MB.
    // Without a capacity there is no share to show.
    if (!row.capacityMb || *row.capacityMb == 0) {
        row.freePercent.reset();
        return;
    }
    row.freePercent = double(row.freeMb.value_or(0)) * 100.0 / double(*row.capacityMb);
}
