#pragma once

#include "driveplatform.h"

#include <QMap>

// A machine's drives as a test lays them out: letter -> type, space and volume data.
class FakeDrivePlatform : public DrivePlatform
{
public:
    struct Drive
    {
        int type = DriveType::NoRootDirectory;
        DiskSpace space;
        VolumeData volume;
    };

    void setDrive(QChar letter, const Drive &drive) { m_drives.insert(letter, drive); }

    // Adds a measured drive with the given byte counts and volume data derived from the letter.
    void setMeasured(QChar letter, int type, qint64 capacity, qint64 free);

    // What settingProblems() reports from now on.
    void setSettingProblems(const QStringList &problems) { m_settingProblems = problems; }
    // Mount points that the next refreshes report as left without a letter.
    void setWithoutLetter(const QStringList &mountPoints) { m_withoutLetter = mountPoints; }

    void refresh() override { ++m_refreshCount; }
    int driveType(QChar letter) const override;
    DiskSpace diskSpace(QChar letter) const override;
    VolumeData volumeData(QChar letter) const override;
    QStringList settingProblems() const override { return m_settingProblems; }
    void keepLetters() override { ++m_keepLettersCount; }
    QStringList withoutLetter() const override { return m_withoutLetter; }

    int refreshCount() const { return m_refreshCount; }
    int keepLettersCount() const { return m_keepLettersCount; }

private:
    QMap<QChar, Drive> m_drives;
    QStringList m_settingProblems;
    QStringList m_withoutLetter;
    int m_refreshCount = 0;
    int m_keepLettersCount = 0;
};
