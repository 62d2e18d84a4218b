/*
 * Lays out a fake sysfs in a temporary folder. Every device is a real directory under devices/,
 * and class/block and dev/block hold symlinks to it, so code that follows either lands in the same
 * directory. Partitions are nested inside their disk's directory, and loop entries carry a
 * backing_file line. Device-mapper entries link slaves/<lower> to the lower devices' directories.
 */
#include "fakesysfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FakeSysfs::FakeSysfs()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("class/block"));
    root.mkpath(QStringLiteral("dev/block"));
    root.mkpath(QStringLiteral("devices"));
}

void FakeSysfs::addDisk(const QString &name, int major, int minor, bool removable)
{
    const QString directory = m_dir.filePath(QStringLiteral("devices/") + name);
    QDir().mkpath(directory + QStringLiteral("/slaves"));
    writeFile(directory + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
    addDeviceLinks(name, major, minor, directory);
}

void FakeSysfs::addPartition(const QString &disk, const QString &name, int major, int minor)
{
    const QString directory = m_dir.filePath(QStringLiteral("devices/") + disk + QLatin1Char('/') + name);
    QDir().mkpath(directory);
    writeFile(directory + QStringLiteral("/partition"), "1\n");
    addDeviceLinks(name, major, minor, directory);
}

void FakeSysfs::addDeviceMapper(const QString &name, int major, int minor, const QString &mapperName,
                                const QStringList &lowerDevices)
{
    addDisk(name, major, minor, false);
    const QString directory = m_dir.filePath(QStringLiteral("devices/") + name);
    writeFile(directory + QStringLiteral("/dm/name"), mapperName.toUtf8() + '\n');
    for (const QString &lower : lowerDevices) {
        // canonicalFilePath resolves the class/block link to the device's directory; for a lower
        // device not yet added it is empty, so lower devices must be added before the mapper.
        const QString target = QFileInfo(m_dir.filePath(QStringLiteral("class/block/") + lower)).canonicalFilePath();
        QFile::link(target, directory + QStringLiteral("/slaves/") + lower);
    }
}

void FakeSysfs::addLoop(const QString &name, int major, int minor, const QString &backingFile)
{
    addDisk(name, major, minor, false);
    writeFile(m_dir.filePath(QStringLiteral("devices/") + name + QStringLiteral("/loop/backing_file")),
              backingFile.toUtf8() + '\n');
}

void FakeSysfs::addDeviceLinks(const QString &name, int major, int minor, const QString &directory)
{
    QFile::link(directory, m_dir.filePath(QStringLiteral("class/block/") + name));
    // Major and minor form the dev/block name; 8 and 1 give dev/block/8:1.
    QFile::link(directory, m_dir.filePath(QStringLiteral("dev/block/%1:%2").arg(major).arg(minor)));
}

void FakeSysfs::writeFile(const QString &path, const QByteArray &contents)
{
    // Creates missing parent folders first, such as dm/ or loop/ below a device.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
}
