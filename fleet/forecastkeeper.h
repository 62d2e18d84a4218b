#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class Database;

// The one writer of Prognosen: keeps each drive's forecast as of its latest day, computed from the days that
// Laufwerksstand holds for it, so that the readers need not compute it again. A forecast is kept only while
// Laufwerksstand holds exactly the days it was computed from; any later change of them clears it.
//
// On PostgreSQL the recorder's role reads and keeps through the schema's functions Prognose_Tage and
// Prognose_Behalten alone; keepMissing needs a login that may read Laufwerksstand (the viewer's does).
//
// Usage:  ForecastKeeper(database).keepRecorded(serverId, letters);   // in the recording's transaction
//         const qint64 kept = ForecastKeeper(database).keepMissing();
class ForecastKeeper
{
public:
    explicit ForecastKeeper(Database &database);

    // After the rows of a recording of the machine serverId, in its transaction: the forecasts of the
    // recorded drive letters; nothing where the schema keeps none. Throws DatabaseError.
    void keepRecorded(qint64 serverId, const QStringList &letters);
    // The forecast of every drive without one kept by this program's method for its latest day, computed on
    // every core and kept in short transactions; returns how many were computed. Throws DatabaseError.
    qint64 keepMissing();

private:
    struct KeptDays
    {
        qint64 serverId;
        QString letter;
        QDate latestDay;
        QByteArray days;
    };

    std::vector<QVariantList> computed(const std::vector<KeptDays> &drives) const;
    // Keeps the forecasts values[from..to).
    void keep(const std::vector<QVariantList> &values, size_t from, size_t to);

    Database &m_database;
};
