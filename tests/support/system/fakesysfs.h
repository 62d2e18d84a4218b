#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A small sysfs tree in a temporary folder: block devices under devices/, reached through class/block/<name>
// and dev/block/<major>:<minor> links as in the kernel's tree.
class FakeSysfs
{
public:
    FakeSysfs();

    QString root() const { return m_dir.path(); }

    void addDisk(const QString &name, int major, int minor, bool removable);
    void addPartition(const QString &disk, const QString &name, int major, int minor);
    void addDeviceMapper(const QString &name, int major, int minor, const QString &mapperName,
                         const QStringList &lowerDevices);
    void addLoop(const QString &name, int major, int minor, const QString &backingFile);

private:
    void addDeviceLinks(const QString &name, int major, int minor, const QString &directory);
    void writeFile(const QString &path, const QByteArray &contents);

    QTemporaryDir m_dir;
};
