#pragma once

#include <QChar>
#include <QString>
#include <optional>

// Volume data of a drive as the platform reports it.
struct VolumeData
{
    QString label;
    std::optional<quint32> serial;   // none when the file system has no ID
    QString fileSystem;
};

// Where the volume data of a drive letter comes from; the drive platform implements it.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;
    // Volume data of the drive with this upper-case letter; empty texts and no serial when unknown.
    virtual VolumeData volumeData(QChar letter) const = 0;
};

// The volume information record: the three texts the survey shows.
struct VolumeInfo
{
    QString label;
    QString serial;     // XXXX-XXXX, empty when the volume has no ID
    QString fileSystem;
};
