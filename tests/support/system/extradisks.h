#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Disks of the test's own: small ext4 images mounted through loop devices (fixed disks) and tmpfs mounts
// (RAM disks), in a mount namespace of this test process alone. Programs that the test starts afterwards see
// them too, other processes never; they are unmounted again by the destructor. Needs root and loop devices.
class ExtraDisks
{
public:
    explicit ExtraDisks(int fixedDisks, int ramDisks = 0);
    ~ExtraDisks();
    ExtraDisks(const ExtraDisks &) = delete;
    ExtraDisks &operator=(const ExtraDisks &) = delete;

    // False where this machine cannot mount the disks; the test skips with problem().
    bool isReady() const { return m_ready; }
    // Why the disks could not be mounted.
    QString problem() const { return m_problem; }
    // The fixed disks' mount points, then the RAM disks', then those added later.
    const QStringList &mountPoints() const { return m_mountPoints; }
    QString mountPoint(const QString &name) const { return m_folder.filePath(name); }

    // Mounts one more fixed disk of that size at mountPoint(name), with the file-system UUID where one is
    // given and mkfs.ext4's further options ("-N", "64" for 64 files at most); false, with the problem, where
    // that fails.
    bool addFixedDisk(const QString &name, int megabytes = 16, const QString &uuid = {},
                      const QStringList &mkfsOptions = {});
    // Mounts one more RAM disk (tmpfs) at mountPoint(name) with these mount options ("size=64k"); false,
    // with the problem, where that fails.
    bool addRamDisk(const QString &name, const QString &options = QStringLiteral("size=4m"));
    // Mounts the disk at mountPoint(name) again with other options ("ro"), its files kept.
    bool remount(const QString &name, const QString &options);

    QTemporaryDir m_folder;
    QStringList m_mountPoints;
    QString m_problem;
    bool m_ready = false;
};
