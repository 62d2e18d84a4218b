/*
 * Serves each letter's type, space and volume data from a map the test fills; a letter never set
 * gets a default Drive, whose type is NoRootDirectory.
 */
#include "fakedriveplatform.h"

void FakeDrivePlatform::setMeasured(QChar letter, int type, qint64 capacity, qint64 free)
{
    // The serial is a fixed base plus the letter's code, so each letter gets its own serial.
    const VolumeData volume{QStringLiteral("Volume ") + letter, 0x012C000Au + letter.unicode(),
                            QStringLiteral("ext4")};
    setDrive(letter, Drive{type, DiskSpace{capacity, free, {}, std::nullopt}, volume});
}

int FakeDrivePlatform::driveType(QChar letter) const
{
    return m_drives.value(letter).type;
}

DiskSpace FakeDrivePlatform::diskSpace(QChar letter) const
{
    return m_drives.value(letter).space;
}

VolumeData FakeDrivePlatform::volumeData(QChar letter) const
{
    return m_drives.value(letter).volume;
}
