#pragma once

#include <QString>

// Label and ID of the file system on a block device, as the file system itself records them.
struct BlockVolumeId
{
    QString label;
    QString id;
};

// Probes the device (or image file) for its label and ID; where it cannot be read, as without the rights
// to the device, the udev links below diskLinks ("by-label", "by-uuid") that point to it are used. Empty
// texts where neither knows.
BlockVolumeId probeBlockVolume(const QString &device, const QString &diskLinks = QStringLiteral("/dev/disk"));
