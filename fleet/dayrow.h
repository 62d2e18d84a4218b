#pragma once

#include "megabytes.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// One row of the day query with its raw values; empty optionals are NULL in the database.
struct DayRow
{
    QString server;
    QDate datum;
    QTime zeit;
    QString laufwerk;
    Megabytes kapazitaet;
    Megabytes frei;
    std::optional<double> prozent;   // calculated, not stored
};
