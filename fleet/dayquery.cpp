#include "dayquery.h"

#include "recordingreader.h"

#include <map>
#include <tuple>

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
    const RecordingReader reader(m_database);
    std::vector<DayRow> rows = reader.dayRows(day);
    for (DayRow &row : rows)
        queryCalcFields(row);
    if (!rows.empty() && reader.fileCountsReadable())
        addFileCounts(reader, day, rows);
    return rows;
}

// The day's file counts, matched to its rows by machine name, letter and time; of two at one time the one with
// fewer free files.
void DayQuery::addFileCounts(const RecordingReader &reader, const QDate &day, std::vector<DayRow> &rows)
{
    std::multimap<std::tuple<QString, QString, QTime>, size_t> byRecording;
    for (size_t i = 0; i < rows.size(); ++i)
        byRecording.emplace(std::make_tuple(rows[i].server, rows[i].letter, rows[i].time), i);
    reader.fileCountsOn({day}, [&](const RecordingReader::FileCountRow &count) {
        const auto key = std::make_tuple(count.server, QString::fromUtf8(count.letter), count.time);
        const auto [first, last] = byRecording.equal_range(key);
        for (auto match = first; match != last; ++match) {
            std::optional<FileCounts> &files = rows[match->second].files;
            if (!files || count.files.free < files->free)
                files = count.files;
        }
    });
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
