#include "forecastkeeper.h"

#include "database.h"
#include "drivetabledays.h"
#include "forecast.h"
#include "parallelforecasts.h"
#include "resultrow.h"
#include "transaction.h"

#include <QVariantList>
#include <algorithm>

namespace {

// The drives that plattwart-report prognosen keeps in one transaction.
constexpr size_t batchSize = 500;

const QString readFailure = QStringLiteral("Die Tage der Laufwerke für die Prognosen konnten nicht gelesen werden");
const QString keepFailure = QStringLiteral("Die Prognose konnte nicht gespeichert werden");

// Whether the schema keeps forecasts (version 3) for this login: a database not yet upgraded records as before.
const QString sqliteKeeps = QStringLiteral(
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'prognosen'");
const QString postgresKeeps = QStringLiteral(
    "SELECT coalesce(has_function_privilege(to_regprocedure('prognose_tage(integer)'), 'EXECUTE'), false)::integer");

// A machine's rows of Laufwerksstand as (Laufwerk, Datum, Tage): on PostgreSQL only those that the calling
// transaction wrote, through the function that the recorder's role may call.
const QString sqliteRecordedDays = QStringLiteral("SELECT Laufwerk, Datum, Tage FROM Laufwerksstand WHERE ServerID = ?");
const QString postgresRecordedDays = QStringLiteral("SELECT Laufwerk, Datum, Tage FROM Prognose_Tage(?)");

// The drives whose kept forecast is missing or not of this method for their latest day, as
// (ServerID, Laufwerk, Datum, Tage).
const QString missingQuery = QStringLiteral(
    "SELECT Laufwerksstand.ServerID, Laufwerksstand.Laufwerk, Laufwerksstand.Datum, Laufwerksstand.Tage"
    " FROM Laufwerksstand LEFT JOIN Prognosen ON Prognosen.ServerID = Laufwerksstand.ServerID"
    " AND Prognosen.Laufwerk = Laufwerksstand.Laufwerk AND Prognosen.Datum = Laufwerksstand.Datum"
    " AND Prognosen.Methode = ? WHERE Prognosen.ServerID IS NULL");

// A forecast kept only while Laufwerksstand holds its days: the forecast's values, then the drive's key,
// latest day and days. PostgreSQL takes the key first.
const QString sqliteKeep = QStringLiteral(
    "INSERT OR REPLACE INTO Prognosen (ServerID, Laufwerk, Datum, Methode, Ergebnis, ErsterTag, Beginn,"
    " Bereinigungen, Ausreisser, TageBisVoll, TageFruehestens, TageSpaetestens, Trend, TrendSteilste, TrendFlachste,"
    " Beschleunigt, Unabsehbar, Stufe, StufeTage, StufenPassen, Wechseltag)"
    " SELECT ServerID, Laufwerk, Datum, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM Laufwerksstand"
    " WHERE ServerID = ? AND Laufwerk = ? AND Datum = ? AND Tage = ?");
const QString postgresKeep = QStringLiteral(
    "SELECT Prognose_Behalten(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariant countValue(const std::optional<int> &count)
{
    return count ? QVariant(*count) : QVariant();
}

QVariant dayValue(const QDate &day)
{
    return day.isValid() ? QVariant(day) : QVariant();
}

QVariantList forecastValues(const Forecast &forecast)
{
    const Forecast::Kept kept = forecast.kept();
    const std::optional<Forecast::Steps> &steps = kept.steps;
    return {Forecast::methodVersion, int(kept.outcome), dayValue(kept.firstDay), int(kept.start), kept.cleanups,
            kept.spikes, countValue(kept.daysLeft), countValue(kept.earlyDaysLeft), countValue(kept.lateDaysLeft),
            kept.slopePerDay, kept.steepestSlope, kept.flattestSlope, int(kept.curved), int(kept.beyondHorizon),
            steps ? QVariant(steps->amountMb) : QVariant(), steps ? QVariant(steps->days) : QVariant(),
            steps ? QVariant(steps->fitting) : QVariant(), dayValue(kept.capacityChangeDay)};
}

} // namespace

ForecastKeeper::ForecastKeeper(Database &database)
    : m_database(database)
{
}

void ForecastKeeper::keepRecorded(qint64 serverId, const QStringList &letters)
{
    const bool sqlite = m_database.engine() == Database::Engine::SQLite;
    bool keeps = false;
    m_database.readRows(sqlite ? sqliteKeeps : postgresKeeps, {}, [&keeps](const ResultRow &row) {
        keeps = row.integer(0).value_or(0) > 0;
    }, readFailure);
    if (!keeps)
        return;
    std::vector<KeptDays> drives;
    m_database.readRows(sqlite ? sqliteRecordedDays : postgresRecordedDays, {serverId}, [&](const ResultRow &row) {
        const QString letter = row.text(0);
        if (letters.contains(letter))
            drives.push_back(KeptDays{serverId, letter, row.date(1), row.utf8(2).toByteArray()});
    }, readFailure);
    const std::vector<QVariantList> values = computed(drives);
    keep(values, 0, values.size());
}

qint64 ForecastKeeper::keepMissing()
{
    std::vector<KeptDays> drives;
    m_database.readRows(missingQuery, {Forecast::methodVersion}, [&drives](const ResultRow &row) {
        drives.push_back(KeptDays{row.integer(0).value_or(0), row.text(1), row.date(2), row.utf8(3).toByteArray()});
    }, readFailure);
    const std::vector<QVariantList> values = computed(drives);
    // A transaction per batch: recordings wait for the drives it keeps only briefly. Each forecast is kept
    // only for the days it was read with, so a drive recorded in between keeps none.
    for (size_t first = 0; first < values.size(); first += batchSize) {
        Transaction run(m_database);
        keep(values, first, std::min(values.size(), first + batchSize));
        run.commit();
    }
    return qint64(drives.size());
}

// Every drive's forecast as of its latest day, computed on every core, as the values of keep's statement.
std::vector<QVariantList> ForecastKeeper::computed(const std::vector<KeptDays> &drives) const
{
    std::vector<QVariantList> values(drives.size());
    const bool sqlite = m_database.engine() == Database::Engine::SQLite;
    parallelforecasts::run(drives.size(), [&](size_t i) {
        const KeptDays &drive = drives[i];
        thread_local DriveDays buffer;
        const QVariantList forecast =
            forecastValues(drivetabledays::forecast(drive.days, drive.latestDay, drive.latestDay, buffer));
        const QVariantList key{drive.serverId, drive.letter, drive.latestDay, QString::fromUtf8(drive.days)};
        values[i] = sqlite ? forecast + key : key + forecast;
    });
    return values;
}

void ForecastKeeper::keep(const std::vector<QVariantList> &values, size_t from, size_t to)
{
    const QString statement = m_database.engine() == Database::Engine::SQLite ? sqliteKeep : postgresKeep;
    for (size_t i = from; i < to; ++i)
        m_database.exec(statement, values[i], keepFailure);
}
