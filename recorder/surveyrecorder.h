#pragma once

#include "configuredconnection.h"
#include "database.h"
#include "query.h"
#include "table.h"
#include "transaction.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class SurveyTable;

// The recording run: copies the drive rows of a survey into the tables Server and Laufwerke of the
// configured database, and their file counts into Dateizahlen where the schema has it, in one transaction: a
// run is stored whole or not at all, with the forecasts of its drives kept beside their days (ForecastKeeper).
// Owns the connection and its tables and query for its whole life; after an error the connection stays open.
class SurveyRecorder
{
public:
    // The longest machine name that the Server column holds.
    static constexpr int machineNameLength = 50;

    explicit SurveyRecorder(ProviderNotice &notice, const QString &iniPath = configuration::iniPath());

    // The name under which the machine is recorded; the host's name (ComputerNameText) unless set.
    // A longer name than the column holds is cut, and the cut is said on standard error.
    void setMachineName(const QString &name);
    // Where the date and time of the Laufwerke rows come from, read once per run; the local clock unless set.
    void setClock(const std::function<QDateTime()> &clock);

    // Connects, finds or adds the machine's Server row and adds one Laufwerke row per drive row of
    // table. Throws PlattwartError (DatabaseError for the database's failures), also for an empty name.
    void RecordSurvey(const SurveyTable &table);

    const Database &database() const { return m_database; }

private:
    QString recordedName() const;
    int machineKey(const QString &name, Transaction &run);
    int addServerRow(const QString &name, Transaction &run);
    // The smallest ID of the Server rows with this name; none when there is no such row.
    std::optional<int> lookUpServer(const QString &name);
    // Whether the schema has Dateizahlen (version 3) and this login may add rows to it.
    bool keepsFileCounts();
    // Returns the recorded drive letter.
    QString appendDriveRow(int serverId, const QDateTime &now, const SurveyTable &table, int row);

    ProviderNotice &m_notice;
    QString m_iniPath;
    QString m_machineName;
    std::function<QDateTime()> m_clock;
    // The connection first: tables and query must go before it.
    Database m_database;
    Table m_server;
    Table m_laufwerke;
    Table m_dateizahlen;
    Query m_query;
};
