#pragma once

#include <QChar>
#include <QString>

// Volume data of a drive as the platform reports it.
struct VolumeData
{
    QString label;
    quint32 serial = 0;
    QString fileSystem;
};

// Where the volume data of a drive letter comes from; the drive platform implements it.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;
    // Volume data of the drive with this upper-case letter; empty texts and serial 0 when unknown.
    virtual VolumeData volumeData(QChar letter) const = 0;
};

// The volume information record: the three texts the survey shows.
struct VolumeInfo
{
    QString label;
    QString serial;     // XXXX-XXXX
    QString fileSystem;
};
