#include "fleetdigest.h"

#include "daytext.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>
#include <QStringList>
#include <algorithm>

namespace {

constexpr Thresholds::Status problemStatuses[] = {Thresholds::Status::Critical, Thresholds::Status::Warning,
                                                  Thresholds::Status::Stale};

QString driveKey(const DayRow &row)
{
    return row.server % QLatin1Char('\n') % row.laufwerk;
}

QString countText(int count, const char *one, const char *many, const QLocale &locale)
{
    return locale.toString(count) % QLatin1Char(' ') % QString::fromUtf8(count == 1 ? one : many);
}

} // namespace

std::optional<double> FleetDigest::Totals::sharePercent() const
{
    if (capacityMb <= 0)
        return std::nullopt;
    return 100.0 * double(freeMb) / double(capacityMb);
}

FleetDigest::FleetDigest(const QDate &referenceDay, const std::vector<OverviewRow> &today,
                         const std::vector<OverviewRow> &dayBefore, const std::vector<OverviewRow> &weekBefore,
                         bool includeOk)
    : m_referenceDay(referenceDay), m_totals(totalsOf(today)), m_weekBefore(totalsOf(weekBefore))
{
    for (const OverviewRow &row : today) {
        ++m_counts[int(row.status)];
        if (row.status != Thresholds::Status::Ok)
            m_problems.push_back(row);
        else if (includeOk)
            m_okRows.push_back(row);
    }
    findStoppedMachines(today);
    findFalls(today, dayBefore);
}

std::vector<OverviewRow> FleetDigest::ofServer(const std::vector<OverviewRow> &rows, const QString &server)
{
    std::vector<OverviewRow> kept;
    for (const OverviewRow &row : rows) {
        if (server.isEmpty() || row.latest.server.compare(server, Qt::CaseInsensitive) == 0)
            kept.push_back(row);
    }
    return kept;
}

int FleetDigest::count(Thresholds::Status status) const
{
    return m_counts[int(status)];
}

void FleetDigest::findStoppedMachines(const std::vector<OverviewRow> &today)
{
    QHash<QString, StoppedMachine> candidates;
    QSet<QString> recording;
    QStringList order;
    for (const OverviewRow &row : today) {
        const QString &server = row.latest.server;
        if (row.status != Thresholds::Status::Stale) {
            recording.insert(server);
            continue;
        }
        auto it = candidates.find(server);
        if (it == candidates.end()) {
            candidates.insert(server, StoppedMachine{server, row.latest.datum});
            order << server;
        } else {
            it->lastDay = std::max(it->lastDay, row.latest.datum);
        }
    }
    for (const QString &server : std::as_const(order)) {
        if (!recording.contains(server))
            m_stopped.push_back(candidates.value(server));
    }
    std::stable_sort(m_stopped.begin(), m_stopped.end(),
                     [](const StoppedMachine &a, const StoppedMachine &b) { return a.lastDay < b.lastDay; });
}

void FleetDigest::findFalls(const std::vector<OverviewRow> &today, const std::vector<OverviewRow> &dayBefore)
{
    const QDate previousDay = m_referenceDay.addDays(-1);
    QHash<QString, qint64> freeBefore;
    for (const OverviewRow &row : dayBefore) {
        if (row.latest.datum == previousDay && row.latest.frei)
            freeBefore.insert(driveKey(row.latest), *row.latest.frei);
    }
    for (const OverviewRow &row : today) {
        if (row.latest.datum != m_referenceDay || !row.latest.frei)
            continue;
        const auto before = freeBefore.constFind(driveKey(row.latest));
        if (before != freeBefore.cend() && *before > *row.latest.frei)
            m_falls.push_back(Fall{row, *before - *row.latest.frei});
    }
    std::stable_sort(m_falls.begin(), m_falls.end(), [](const Fall &a, const Fall &b) { return a.fallMb > b.fallMb; });
    if (m_falls.size() > size_t(fallsShown))
        m_falls.erase(m_falls.begin() + fallsShown, m_falls.end());
}

FleetDigest::Totals FleetDigest::totalsOf(const std::vector<OverviewRow> &rows)
{
    Totals totals;
    QSet<QString> machines;
    for (const OverviewRow &row : rows) {
        machines.insert(row.latest.server);
        ++totals.drives;
        totals.capacityMb += row.latest.kapazitaet.value_or(0);
        totals.freeMb += row.latest.frei.value_or(0);
    }
    totals.machines = int(machines.size());
    return totals;
}

QString FleetDigest::subject(const QLocale &locale) const
{
    QStringList parts;
    for (const Thresholds::Status status : problemStatuses) {
        if (const int number = count(status))
            parts << locale.toString(number) % QLatin1Char(' ') % Thresholds::statusText(status);
    }
    const QString state = parts.isEmpty() ? QStringLiteral("alles in Ordnung") : parts.join(QStringLiteral(", "));
    return QStringLiteral("Plattwart: %1 – %2").arg(state, daytext::date(m_referenceDay));
}

QString FleetDigest::summary(const QLocale &locale) const
{
    QStringList parts;
    for (const Thresholds::Status status : problemStatuses)
        parts << locale.toString(count(status)) % QLatin1Char(' ') % Thresholds::statusText(status);
    parts << locale.toString(count(Thresholds::Status::Ok)) % QLatin1Char(' ') % Thresholds::statusText(Thresholds::Status::Ok);
    return parts.join(QStringLiteral(", ")) % QStringLiteral(" – ")
           % countText(m_totals.drives, "Laufwerk", "Laufwerke", locale) % QStringLiteral(" auf ")
           % countText(m_totals.machines, "Rechner", "Rechnern", locale);
}
