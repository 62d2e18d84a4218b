/*
 * Condenses the overview's rows into the morning report's counts, lists and totals, in a fixed
 * order: totals over all rows, then stopped machines found and trimmed, then each row counted and
 * placed among the OK or problem drives, then the reference day's rows compared with earlier days.
 * Lists are filled in row order, so the urgent-first order carries over, and each is cut at
 * listedShown or fallsShown with the rest counted.
 */
#include "fleetdigest.h"

#include "daytext.h"

#include <QHash>
#include <QSet>
#include <QStringBuilder>
#include <QStringList>
#include <algorithm>

namespace {

// Their order is the order of the parts in subject() and summary(); Ok is not among them, so
// problemCount() leaves it out.
constexpr Thresholds::Status problemStatuses[] = {Thresholds::Status::Critical, Thresholds::Status::Warning,
                                                  Thresholds::Status::Stale};

// Singular for exactly one, plural otherwise, zero included: 1 gives "1 Laufwerk", while 0 and 2
// take the plural.
QString countText(int count, const char *one, const char *many, const QLocale &locale)
{
    return locale.toString(count) % QLatin1Char(' ') % QString::fromUtf8(count == 1 ? one : many);
}

} // namespace

std::optional<double> FleetDigest::Totals::sharePercent() const
{
    // No share without a capacity, instead of a division by zero; 250 MB free of 1000 MB gives
    // 25.0.
    if (capacityMb <= 0)
        return std::nullopt;
    return 100.0 * double(freeMb) / double(capacityMb);
}

double FleetDigest::Fall::lostPercent() const
{
    // A fall of 50 MB from 200 MB gives 25.0.
    return 100.0 * double(fallMb) / double(dayBeforeFreeMb);
}

std::vector<QDate> FleetDigest::earlierDays(const QDate &referenceDay)
{
    return {referenceDay.addDays(-1), referenceDay.addDays(-weekDays)};
}

FleetDigest::FleetDigest(const QDate &referenceDay, const std::vector<OverviewRow> &today,
                         const EarlierRecordings &earlier, bool includeOk)
    : m_referenceDay(referenceDay), m_totals(totalsOf(today))
{
    findStoppedMachines(today);
    // The set is taken before listStoppedMachines() trims the list, so the drives of machines
    // beyond the first listedShown are still kept out of the problem list.
    QSet<QString> stopped;
    for (const StoppedMachine &machine : m_stopped)
        stopped.insert(machine.server);
    listStoppedMachines();
    for (const OverviewRow &row : today) {
        ++m_counts[int(row.status)];
        if (row.status == Thresholds::Status::Ok) {
            if (includeOk && m_okRows.size() < size_t(listedShown))
                m_okRows.push_back(row);
        } else if (row.status != Thresholds::Status::Stale || !stopped.contains(row.latest.server)) {
            // The drives of a stopped machine are listed with it, not again among the problem drives.
            if (m_listed[int(row.status)]++ < listedShown)
                m_problems.push_back(row);
            else
                ++m_unlisted[int(row.status)];
        }
    }
    compareWithEarlierDays(today, earlier);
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

int FleetDigest::problemCount() const
{
    int problems = 0;
    for (const Thresholds::Status status : problemStatuses)
        problems += count(status);
    return problems;
}

int FleetDigest::unlisted(Thresholds::Status status) const
{
    if (status == Thresholds::Status::Ok)
        return m_okRows.empty() ? 0 : count(status) - int(m_okRows.size());
    return m_unlisted[int(status)];
}

void FleetDigest::findStoppedMachines(const std::vector<OverviewRow> &today)
{
    QHash<QString, StoppedMachine> candidates;
    QSet<QString> recording;
    QStringList order;
    for (const OverviewRow &row : today) {
        const QString &server = row.latest.server;
        // One drive that is not stale marks its machine as still recording, so a machine counts as
        // stopped only where all its drives are stale.
        if (row.status != Thresholds::Status::Stale) {
            recording.insert(server);
            continue;
        }
        auto it = candidates.find(server);
        if (it == candidates.end()) {
            candidates.insert(server, StoppedMachine{server, row.latest.day});
            // QHash keeps no order, so this list holds the servers in the order of their first
            // row.
            order << server;
        } else {
            it->lastDay = std::max(it->lastDay, row.latest.day);
        }
    }
    for (const QString &server : std::as_const(order)) {
        if (!recording.contains(server))
            m_stopped.push_back(candidates.value(server));
    }
    // The machine whose latest recording is oldest comes first; the stable sort keeps the rows'
    // order among machines with the same day.
    std::stable_sort(m_stopped.begin(), m_stopped.end(),
                     [](const StoppedMachine &a, const StoppedMachine &b) { return a.lastDay < b.lastDay; });
}

// The stopped machines that the list names: the first listedShown, the rest counted.
void FleetDigest::listStoppedMachines()
{
    if (m_stopped.size() > size_t(listedShown)) {
        m_unlistedStopped = int(m_stopped.size()) - listedShown;
        m_stopped.erase(m_stopped.begin() + listedShown, m_stopped.end());
    }
}

void FleetDigest::compareWithEarlierDays(const std::vector<OverviewRow> &today, const EarlierRecordings &earlier)
{
    for (const OverviewRow &row : today) {
        const DayRow &now = row.latest;
        // Only drives recorded on the reference day itself are compared.
        if (now.day != m_referenceDay)
            continue;
        const std::optional<DayRow> dayBefore = earlier.find(now.server, now.letter, m_referenceDay.addDays(-1));
        // A fall needs the free space of both days, with less of it now; rising or unchanged space
        // makes none.
        if (dayBefore && dayBefore->freeMb && now.freeMb && *dayBefore->freeMb > *now.freeMb)
            m_falls.push_back(Fall{row, *dayBefore->freeMb - *now.freeMb, *dayBefore->freeMb});
        if (const std::optional<DayRow> weekBefore = earlier.find(now.server, now.letter, m_referenceDay.addDays(-weekDays))) {
            ++m_weekChange.drives;
            // A value missing on either day counts as 0 MB in the difference.
            m_weekChange.capacityMb += now.capacityMb.value_or(0) - weekBefore->capacityMb.value_or(0);
            m_weekChange.freeMb += now.freeMb.value_or(0) - weekBefore->freeMb.value_or(0);
        }
    }
    // Largest share first, and then only the first fallsShown are kept.
    std::stable_sort(m_falls.begin(), m_falls.end(),
                     [](const Fall &a, const Fall &b) { return a.lostPercent() > b.lostPercent(); });
    if (m_falls.size() > size_t(fallsShown))
        m_falls.erase(m_falls.begin() + fallsShown, m_falls.end());
}

FleetDigest::Totals FleetDigest::totalsOf(const std::vector<OverviewRow> &rows)
{
    Totals totals;
    QSet<QString> machines;
    for (const OverviewRow &row : rows) {
        // A machine counts once however many drives it has; names are compared exactly, with case.
        machines.insert(row.latest.server);
        ++totals.drives;
        totals.capacityMb += row.latest.capacityMb.value_or(0);
        totals.freeMb += row.latest.freeMb.value_or(0);
    }
    totals.machines = int(machines.size());
    return totals;
}

QString FleetDigest::subject(const QLocale &locale) const
{
    QStringList parts;
    for (const Thresholds::Status status : problemStatuses) {
        // Statuses with no drive are left out of the subject, unlike summary(), which names all
        // four with their counts.
        if (const int number = count(status))
            parts << locale.toString(number) % QLatin1Char(' ') % Thresholds::statusText(status);
    }
    // A fleet without a recording is nothing to be at ease about.
    const QString quiet = m_totals.drives == 0 ? QStringLiteral("keine Aufzeichnung") : QStringLiteral("alles in Ordnung");
    const QString state = parts.isEmpty() ? quiet : parts.join(QStringLiteral(", "));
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
