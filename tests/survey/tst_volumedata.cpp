/*
 * Tests how a volume ID becomes a serial and how a block device's label and ID are found. Each
 * serial is converted by `serialFromVolumeId`, formatted by `tools::serialText` and compared as
 * text. `probeBlockVolume` is tried on a real ext4 image built by `mke2fs`, and on zero-filled
 * files where the answer must come from by-label and by-uuid symlinks.
 */
#include "blockvolumeid.h"
#include "tools.h"
#include "volumeserial.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestVolumeData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serialFromId_data();
    void serialFromId();
    void probesFileSystemImage();
    void fallsBackToDiskLinks();
};

void TestVolumeData::serialFromId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("serial");

    QTest::newRow("vfat as it is") << "1A2B-3C4D" << "1A2B-3C4D";
    QTest::newRow("exfat in lower case") << "9f0e-a1b2" << "9F0E-A1B2";
    // A 16-hex-digit ID gives its last eight digits as the serial.
    QTest::newRow("NTFS low 32 bits") << "01D2A3B4C5D6E7F8" << "C5D6-E7F8";
    QTest::newRow("UUID first 32 bits") << "0a1b2c3d-1111-2222-3333-444455556666" << "0A1B-2C3D";
    QTest::newRow("UUID without dashes") << "0a1b2c3d111122223333444455556666" << "0A1B-2C3D";
    QTest::newRow("no ID") << "" << "";
    // An ID of an unknown form gives no value, like an empty ID.
    QTest::newRow("unknown form") << "2023-04-01-10-00-00-00" << "";
}

void TestVolumeData::serialFromId()
{
    QFETCH(QString, id);
    QFETCH(QString, serial);
    const std::optional<quint32> value = serialFromVolumeId(id);
    // A missing value compares as an empty string, so the "no serial" rows expect "".
    QCOMPARE(value ? tools::serialText(*value) : QString(), serial);
}

void TestVolumeData::probesFileSystemImage()
{
    // Searches only /usr/sbin and /sbin, and the test skips when `mke2fs` is not there.
    const QString mke2fs = QStandardPaths::findExecutable(QStringLiteral("mke2fs"), {"/usr/sbin", "/sbin"});
    if (mke2fs.isEmpty())
        QSKIP("mke2fs is not installed");
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("volume.img"));
    QProcess process;
    // `-F` lets `mke2fs` format a plain file, `-L` sets a label containing a space, and `-U` fixes
    // the UUID, so both can be checked exactly.
    process.start(mke2fs, {"-q", "-F", "-t", "ext4", "-L", "Daten Platte", "-U", "0a1b2c3d-1111-2222-3333-444455556666",
                           image, "4M"});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);

    // The link folder does not exist, so the label and ID must come from the image itself.
    const BlockVolumeId id = probeBlockVolume(image, dir.filePath(QStringLiteral("no-links")));
    QCOMPARE(id.label, QStringLiteral("Daten Platte"));
    QCOMPARE(id.id, QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"));
}

void TestVolumeData::fallsBackToDiskLinks()
{
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("unreadable-device"));
    const QString otherDevice = dir.filePath(QStringLiteral("other-device"));
    for (const QString &path : {device, otherDevice}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 64 KiB of zeros with nothing to probe, which forces the fallback to the links.
        file.write(QByteArray(64 * 1024, '\0'));
    }
    QDir links(dir.filePath(QStringLiteral("disk")));
    QVERIFY(links.mkpath(QStringLiteral("by-label")));
    QVERIFY(links.mkpath(QStringLiteral("by-uuid")));
    QVERIFY(QFile::link(otherDevice, links.filePath(QStringLiteral("by-label/Anderes"))));
    // The link name carries a "\x20" escape, which must come back as a space in the label.
    QVERIFY(QFile::link(device, links.filePath(QStringLiteral("by-label/USB\\x20STICK"))));
    QVERIFY(QFile::link(otherDevice, links.filePath(QStringLiteral("by-uuid/1111-2222"))));
    QVERIFY(QFile::link(device, links.filePath(QStringLiteral("by-uuid/ABCD-1234"))));

    const BlockVolumeId id = probeBlockVolume(device, links.path());
    QCOMPARE(id.label, QStringLiteral("USB STICK"));
    QCOMPARE(id.id, QStringLiteral("ABCD-1234"));
    // For a device that does not exist, there is no link target to match, and the ID stays empty.
    QCOMPARE(probeBlockVolume(dir.filePath(QStringLiteral("missing")), links.path()).id, QString());
}

QTEST_GUILESS_MAIN(TestVolumeData)
#include "tst_volumedata.moc"
