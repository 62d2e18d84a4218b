#pragma once

#include <QDate>
#include <QVector>
#include <optional>

// One day of a drive's history: the day's last recording, capacity and free space in MB (NULL stays empty).
struct DriveDay
{
    QDate day;
    std::optional<qint64> capacityMb;
    std::optional<qint64> freeMb;
};

using DriveDays = QVector<DriveDay>;
