#include "forecastkeeper.h"

#include "database.h"
#include "drivetabledays.h"
#include "forecast.h"
#include "parallelforecasts.h"
#include "resultrow.h"
#include "transaction.h"

#include <QVariantList>

namespace {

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
    " Bereinigungen, Ausreisser, TageBisVoll, TageFruehestens, TageSpaetestens, Trend, TrendSteilste, TrendFlachste)"
    " SELECT ServerID, Laufwerk, Datum, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM Laufwerksstand"
    " WHERE ServerID = ? AND Laufwerk = ? AND Datum = ? AND Tage = ?");
const QString postgresKeep = QStringLiteral(
    "SELECT Prognose_Behalten(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariant countValue(const std::optional<int> &count)
{
    return count ? QVariant(*count) : QVariant();
}

QVariantList forecastValues(const Forecast &forecast)
{
    const Forecast::Kept kept = forecast.kept();
    return {Forecast::methodVersion, int(kept.outcome), kept.firstDay.isValid() ? QVariant(kept.firstDay) : QVariant(),
            int(kept.start), kept.cleanups, kept.spikes, countValue(kept.daysLeft), countValue(kept.earlyDaysLeft),
            countValue(kept.lateDaysLeft), kept.slopePerDay, kept.steepestSlope, kept.flattestSlope};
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
    keep(drives);
}

qint64 ForecastKeeper::keepMissing()
{
    Transaction run(m_database);
    std::vector<KeptDays> drives;
    m_database.readRows(missingQuery, {Forecast::methodVersion}, [&drives](const ResultRow &row) {
        drives.push_back(KeptDays{row.integer(0).value_or(0), row.text(1), row.date(2), row.utf8(3).toByteArray()});
    }, readFailure);
    keep(drives);
    run.commit();
    return qint64(drives.size());
}

// Computes every drive's forecast as of its latest day on every core, then keeps them one by one.
void ForecastKeeper::keep(const std::vector<KeptDays> &drives)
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
    const QString statement = sqlite ? sqliteKeep : postgresKeep;
    for (const QVariantList &drive : values)
        m_database.exec(statement, drive, keepFailure);
}
