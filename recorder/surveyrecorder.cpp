#include "surveyrecorder.h"

#include "console.h"
#include "forecastkeeper.h"
#include "plattwarterror.h"
#include "surveytable.h"
#include "tools.h"

namespace {

// Kapazitaet and Frei come from the survey's texts: empty stores NULL, digits store their number.
QVariant sizeValue(const QString &text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        throw PlattwartError(QStringLiteral("„%1“ ist keine gültige ganze Zahl.").arg(text));
    return value;
}

} // namespace

SurveyRecorder::SurveyRecorder(ProviderNotice &notice, const QString &iniPath)
    : m_notice(notice)
    , m_iniPath(iniPath)
    , m_clock(&QDateTime::currentDateTime)
    , m_server(m_database, QStringLiteral("Server"), {QStringLiteral("Server")})
    , m_laufwerke(m_database, QStringLiteral("Laufwerke"),
                  {QStringLiteral("ServerID"), QStringLiteral("Datum"), QStringLiteral("Zeit"),
                   QStringLiteral("Laufwerk"), QStringLiteral("Kapazitaet"), QStringLiteral("Frei")})
    , m_dateizahlen(m_database, QStringLiteral("Dateizahlen"),
                    {QStringLiteral("ServerID"), QStringLiteral("Datum"), QStringLiteral("Zeit"),
                     QStringLiteral("Laufwerk"), QStringLiteral("Dateien"), QStringLiteral("DateienFrei")})
    , m_query(m_database)
{
    m_database.setAccess(Database::Access::Write);
}

void SurveyRecorder::setMachineName(const QString &name)
{
    m_machineName = name;
}

void SurveyRecorder::setClock(const std::function<QDateTime()> &clock)
{
    m_clock = clock;
}

void SurveyRecorder::RecordSurvey(const SurveyTable &table)
{
    const QString name = recordedName();
    configuration::OpenConfiguredConnection(m_database, m_notice, m_iniPath);
    m_server.open();
    m_laufwerke.open();
    // A database not yet upgraded records as before, without the counts.
    if (keepsFileCounts())
        m_dateizahlen.open();
    {
        Transaction run(m_database);
        const int serverId = machineKey(name, run);
        // One reading of the clock for the run: its rows share day and time, also at midnight.
        const QDateTime now = m_clock();
        QStringList letters;
        for (int row = 1; row < table.rowCount(); ++row)
            letters << appendDriveRow(serverId, now, table, row);
        // The forecasts are computed here, once, where the days change; the readers take them as kept.
        ForecastKeeper(m_database).keepRecorded(serverId, letters);
        run.commit();
    }
    m_dateizahlen.close();
    m_laufwerke.close();
    m_server.close();
    m_database.close();
}

QString SurveyRecorder::recordedName() const
{
    const QString name = m_machineName.isNull() ? tools::ComputerNameText() : m_machineName;
    // Cut before the lookup, as the column stores it: a longer name would never be found again.
    const QString cut = tools::LeftCharacters(name, machineNameLength);
    if (cut.isEmpty()) {
        throw PlattwartError(QStringLiteral("Der Rechner hat keinen Namen, unter dem seine Laufwerke aufgezeichnet "
                                            "werden könnten."));
    }
    if (cut != name) {
        // Machines whose names start alike share this Server row.
        console::writeErrorLine(QStringLiteral("plattwart: Der Rechnername „%1“ ist länger als %2 Zeichen; "
                                               "aufgezeichnet wird unter „%3“.")
                                    .arg(name).arg(machineNameLength).arg(cut));
    }
    return cut;
}

int SurveyRecorder::machineKey(const QString &name, Transaction &run)
{
    const std::optional<int> found = lookUpServer(name);
    return found ? *found : addServerRow(name, run);
}

int SurveyRecorder::addServerRow(const QString &name, Transaction &run)
{
    const QString savepoint = QStringLiteral("neuer_server");
    run.setSavepoint(savepoint);
    try {
        const int id = m_server.appendReturningId({name}, QStringLiteral("ID"));
        run.releaseSavepoint(savepoint);
        return id;
    } catch (const DuplicateKeyError &) {
        // Another recorder of this machine added the row since the lookup.
        run.rollbackToSavepoint(savepoint);
        const std::optional<int> found = lookUpServer(name);
        if (!found)
            throw;
        return *found;
    }
}

std::optional<int> SurveyRecorder::lookUpServer(const QString &name)
{
    m_query.clear();
    m_query.addLine(QStringLiteral("SELECT id FROM Server WHERE Server = :name ORDER BY id"));
    m_query.bindValue(QStringLiteral(":name"), name);
    m_query.open();
    // Several rows of one name are possible in a database without the unique key; the first one
    // keeps the machine's history together.
    std::optional<int> id;
    if (m_query.recordCount() > 0 && m_query.first())
        id = m_query.intValue(QStringLiteral("id"));
    // Closed before any insertion: an open SQLite read would hold its snapshot.
    m_query.close();
    return id;
}

bool SurveyRecorder::keepsFileCounts()
{
    m_query.clear();
    m_query.addLine(m_database.engine() == Database::Engine::SQLite
                        ? QStringLiteral("SELECT count(*) AS da FROM sqlite_master WHERE type = 'table'"
                                         " AND lower(name) = 'dateizahlen'")
                        : QStringLiteral("SELECT coalesce(has_table_privilege(to_regclass('dateizahlen'), 'INSERT'),"
                                         " false)::integer AS da"));
    m_query.open();
    const bool keeps = m_query.recordCount() > 0 && m_query.first() && m_query.intValue(QStringLiteral("da")) > 0;
    m_query.close();
    return keeps;
}

QString SurveyRecorder::appendDriveRow(int serverId, const QDateTime &now, const SurveyTable &table, int row)
{
    const QString letter = table.cell(row, SurveyTable::Letter).left(1);
    m_laufwerke.append({serverId, now.date(), now.time(), letter, sizeValue(table.cell(row, SurveyTable::Capacity)),
                        sizeValue(table.cell(row, SurveyTable::Free))});
    const std::optional<FileCounts> files = table.files(row);
    if (files && m_dateizahlen.isOpen())
        m_dateizahlen.append({serverId, now.date(), now.time(), letter, files->total, files->free});
    return letter;
}
