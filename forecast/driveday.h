#pragma once

#include "megabytes.h"

#include <QDate>
#include <QVector>
#include <optional>

// One day of a drive's history: the day's last recording, capacity and free space in MB (NULL stays empty).
struct DriveDay
{
    QDate day;
    Megabytes capacityMb;
    Megabytes freeMb;
};

using DriveDays = QVector<DriveDay>;
