#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The 32-bit volume serial that a file system's ID stands for: 'XXXX-XXXX' (vfat, exFAT) as it is, the low
// 32 bits of a 64-bit serial (NTFS, 16 hex digits), the first 32 bits of a 128-bit UUID; none for an empty or
// unknown ID.
std::optional<quint32> serialFromVolumeId(const QString &id);
