/*
 * Serves a drive letter's kind, volume data and space by building its root path and asking Windows
 * each time. Space goes through TimedSpaceQuery with a 3-second deadline, and a failed measurement
 * gets the quoted root path put in front of its reason.
 */
#include "windowsdriveplatform.h"

#include <QByteArray>

#include <windows.h>

namespace {

constexpr std::chrono::seconds measuringDeadline{3};
constexpr DWORD textBufferSize = 256;

QByteArray rootPath(QChar letter)
{
    // The letter 'D' gives "D:\"; a character that has no Latin-1 form becomes a zero byte.
    return QByteArray(1, char(letter.toLatin1())) + ":\\";
}

} // namespace

WindowsDrivePlatform::WindowsDrivePlatform() : m_space(measuringDeadline) {}

int WindowsDrivePlatform::driveType(QChar letter) const
{
    return int(GetDriveTypeA(rootPath(letter).constData()));
}

DiskSpace WindowsDrivePlatform::diskSpace(QChar letter) const
{
    DiskSpace space = m_space.measure(rootPath(letter));
    if (space.failed())
        space.failure = QStringLiteral("„%1“ %2").arg(QString::fromLatin1(rootPath(letter)), space.failure);
    return space;
}

// A drive that is not ready (no disc, a share that is gone) gives empty texts and no serial.
VolumeData WindowsDrivePlatform::volumeData(QChar letter) const
{
    char label[textBufferSize] = {};
    char fileSystem[textBufferSize] = {};
    DWORD serial = 0;
    DWORD maximumComponentLength = 0;
    DWORD flags = 0;
    VolumeData data;
    // Both text buffers are zero-filled and passed with their size of 256. On failure the default
    // VolumeData is returned untouched.
    if (!GetVolumeInformationA(rootPath(letter).constData(), label, textBufferSize, &serial,
                               &maximumComponentLength, &flags, fileSystem, textBufferSize))
        return data;
    data.label = QString::fromLocal8Bit(label);
    data.serial = quint32(serial);
    data.fileSystem = QString::fromLocal8Bit(fileSystem);
    return data;
}

std::unique_ptr<DrivePlatform> createSystemDrivePlatform()
{
    return std::make_unique<WindowsDrivePlatform>();
}
