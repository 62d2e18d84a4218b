/*
 * Keeps, per machine, drive letter and day, the last recording that RecordingReader yields for the
 * given days, and looks recordings up by those three values.
 */
#include "earlierrecordings.h"

#include "lastofday.h"
#include "recordingreader.h"

#include <QStringBuilder>

EarlierRecordings::EarlierRecordings(Database &database, const std::vector<QDate> &days)
{
    RecordingReader(database).recordingsOn(days, [this](const DayRow &recording) {
        const QString at = key(recording.server, recording.letter, recording.day);
        const auto found = m_rows.constFind(at);
        // The first row of a key is kept; a later one replaces it only where LastOfDay::replaces
        // says so.
        if (found == m_rows.cend() || LastOfDay::replaces(recording, *found))
            m_rows.insert(at, recording);
    });
}

std::optional<DayRow> EarlierRecordings::find(const QString &server, const QString &letter, const QDate &day) const
{
    const auto found = m_rows.constFind(key(server, letter, day));
    if (found == m_rows.cend())
        return std::nullopt;
    return *found;
}

QString EarlierRecordings::key(const QString &server, const QString &letter, const QDate &day)
{
    return server % QLatin1Char('\n') % letter % QLatin1Char('\n') % day.toString(Qt::ISODate);
}
