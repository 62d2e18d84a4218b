#pragma once

#include "filecounts.h"
#include "megabytes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// One row of the day query with its raw values; empty optionals are NULL in the database.
struct DayRow
{
    QString server;
    QDate day;
    QTime time;
    QString letter;
    Megabytes capacityMb;
    Megabytes freeMb;
    std::optional<double> freePercent;   // calculated, not stored
    std::optional<FileCounts> files;     // from Dateizahlen, where the file system limits them
};
