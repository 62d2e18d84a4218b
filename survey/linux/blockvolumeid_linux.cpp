/*
 * Finds a block device's file system label and ID with libblkid. When that yields neither, it
 * searches the udev link folders by-label and by-uuid for a link that resolves to the same device.
 * The probe is held by Probe, so it is freed on every return path.
 */
#include "blockvolumeid.h"

#include <QDir>
#include <QFileInfo>

#include <blkid.h>
#include <memory>

namespace {

struct ProbeDeleter
{
    void operator()(blkid_struct_probe *probe) const { blkid_free_probe(probe); }
};
using Probe = std::unique_ptr<blkid_struct_probe, ProbeDeleter>;

QString probeValue(blkid_probe probe, const char *name)
{
    const char *data = nullptr;
    if (blkid_probe_lookup_value(probe, name, &data, nullptr) != 0 || !data)
        return {};
    return QString::fromUtf8(data);
}

BlockVolumeId probeSuperblock(const QString &device)
{
    const Probe probe(blkid_new_probe_from_filename(QFile::encodeName(device).constData()));
    if (!probe)
        return {};
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID);
    // A nonzero result means nothing was found, the result was ambiguous or the probe failed; all
    // three give empty texts.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return {};
    return BlockVolumeId{probeValue(probe.get(), "LABEL"), probeValue(probe.get(), "UUID")};
}

// udev writes characters unsafe in file names as \xHH.
QString decodeLinkName(const QString &name)
{
    QByteArray decoded;
    const QByteArray bytes = QFile::encodeName(name);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bool isHex = false;
        const int value = bytes.mid(i + 2, 2).toInt(&isHex, 16);
        // Example: "My\x20Disk" decodes to "My Disk"; a backslash not followed by x and two hex
        // digits is copied as it is.
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == 'x' && isHex) {
            decoded.append(char(value));
            i += 3;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return QString::fromUtf8(decoded);
}

// The decoded name of the link in the folder that points to the device.
QString linkNameFor(const QString &canonicalDevice, const QString &folder)
{
    const QDir links(folder);
    // System is in the filter so that entries resolving to device nodes are listed.
    const QStringList names = links.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // Both sides are canonical paths, so a link and a device named through another link still
        // compare equal.
        if (QFileInfo(links.filePath(name)).canonicalFilePath() == canonicalDevice)
            return decodeLinkName(name);
    }
    return {};
}

} // namespace

BlockVolumeId probeBlockVolume(const QString &device, const QString &diskLinks)
{
    const BlockVolumeId probed = probeSuperblock(device);
    if (!probed.label.isEmpty() || !probed.id.isEmpty())
        return probed;
    const QString canonicalDevice = QFileInfo(device).canonicalFilePath();
    // A device path that does not exist has no canonical path and yields empty texts.
    if (canonicalDevice.isEmpty())
        return {};
    return BlockVolumeId{linkNameFor(canonicalDevice, diskLinks + QStringLiteral("/by-label")),
                         linkNameFor(canonicalDevice, diskLinks + QStringLiteral("/by-uuid"))};
}
