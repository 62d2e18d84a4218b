/*
 * Tests how DriveMap turns a mount table into lettered drives. Each mountinfo text goes through
 * parseMountInfo and then DriveMap::fromMounts, together with checks built on a FakeSysfs machine,
 * optional pins read from blank-separated text, and the memory of an earlier run. describe
 * flattens each result into "letter type mount point" lines, which are compared with the expected
 * lists. The letter tests chain runs: each run passes its memory() to the next, which runs on a
 * later day. Further tests cover the unescaping of mount fields and the reading and checking of
 * pin lines.
 */
#include "drivemap.h"
#include "driveplatform.h"
#include "fakesysfs.h"
#include "sysfsblockdevices.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// The disks of all fixtures: an NVMe system disk under LUKS, a SATA disk, a USB stick and a card reader
// (both flagged removable), a USB hard disk without the flag, a DVD drive, loop devices.
void buildMachine(FakeSysfs &sysfs)
{
    // Each disk gets the major and minor numbers that the mount lines use in their device field,
    // such as 259:2 for nvme0n1p2 in rootLine and 8:17 for sdb1. The last argument is the
    // removable flag.
    sysfs.addDisk(QStringLiteral("nvme0n1"), 259, 0, false);
    sysfs.addPartition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p1"), 259, 1);
    sysfs.addPartition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p2"), 259, 2);
    sysfs.addDisk(QStringLiteral("sda"), 8, 0, false);
    for (int n = 1; n <= 3; ++n)
        sysfs.addPartition(QStringLiteral("sda"), QStringLiteral("sda%1").arg(n), 8, n);
    sysfs.addDisk(QStringLiteral("sdb"), 8, 16, true);
    sysfs.addPartition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 8, 17);
    // sdc has no removable flag, so the first classification row expects its partition as a fixed
    // disk: "E 3 /mnt/usb-disk".
    sysfs.addDisk(QStringLiteral("sdc"), 8, 32, false);
    sysfs.addPartition(QStringLiteral("sdc"), QStringLiteral("sdc1"), 8, 33);
    sysfs.addDisk(QStringLiteral("sdd"), 8, 48, true);
    sysfs.addPartition(QStringLiteral("sdd"), QStringLiteral("sdd1"), 8, 49);
    sysfs.addDisk(QStringLiteral("sde"), 8, 64, true);
    sysfs.addPartition(QStringLiteral("sde"), QStringLiteral("sde1"), 8, 65);
    sysfs.addDisk(QStringLiteral("sr0"), 11, 0, true);
    // A mapper device lists the partitions beneath it. The loop row expects the root on cryptroot
    // to be fixed and /mnt/secret on cryptstick to be removable, because cryptstick sits on sde1
    // of the flagged sde.
    sysfs.addDeviceMapper(QStringLiteral("dm-0"), 254, 0, QStringLiteral("cryptroot"), {QStringLiteral("nvme0n1p2")});
    sysfs.addDeviceMapper(QStringLiteral("dm-1"), 254, 1, QStringLiteral("cryptstick"), {QStringLiteral("sde1")});
    // A loop device names its backing file. loop0's file lies under the card's mount point, and
    // the loop row expects /mnt/image to be removable. loop3's file lies on the root's file
    // system, and /mnt/orphan comes out fixed.
    sysfs.addLoop(QStringLiteral("loop0"), 7, 0, QStringLiteral("/media/anna/CARD/image.img"));
    sysfs.addLoop(QStringLiteral("loop1"), 7, 1, QStringLiteral("/var/lib/snapd/snaps/core22_1122.snap"));
    sysfs.addLoop(QStringLiteral("loop3"), 7, 3, QStringLiteral("/home/anna/disk.img"));
}

// Bind mounts of single files, which the directory check turns away.
const QSet<QString> fileMountPoints = {QStringLiteral("/etc/hosts"), QStringLiteral("/etc/hostname"),
                                       QStringLiteral("/etc/resolv.conf")};

// "laufwerke.ini" lines separated by blanks, as "D=/srv/daten E=/home".
PinLines pinLinesOf(const QString &text)
{
    QList<std::pair<QString, QString>> entries;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // Letter and path are passed on untrimmed and in their original case, so readPinLines does
        // all the checking. For example, "e=/home/" reaches it as ("e", "/home/") and "D:=" as
        // ("D:", "").
        entries.append({item.left(equals), item.mid(equals + 1)});
    }
    return readPinLines(entries);
}

DrivePins pinsOf(const QString &text)
{
    return pinLinesOf(text).pins;
}

// File-system UUIDs by device: "uuid-<name>" unless the text "sda1=other ..." names another one.
QHash<QString, QString> uuidsOf(const QString &text)
{
    QHash<QString, QString> uuids;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        // The "/dev/" prefix makes a key match a mount's source field: "sda1=neu-formatiert" maps
        // "/dev/sda1" to "neu-formatiert".
        uuids.insert(QStringLiteral("/dev/") + item.left(equals), item.mid(equals + 1));
    }
    return uuids;
}

// Builds the three checks that fromMounts takes: removable media from the fake sysfs, whether a
// mount point is a directory (false only for the file binds in fileMountPoints), and a file-system
// identity. The first check holds blockDevices by reference, so the checks may only be used while
// it lives.
DriveChecks checksOf(const SysfsBlockDevices &blockDevices, const QHash<QString, QString> &uuids = {})
{
    return DriveChecks{
        [&blockDevices](const MountEntry &mount, const QList<MountEntry> &mounts) {
            return blockDevices.isRemovable(mount, mounts);
        },
        [](const QByteArray &mountPoint) { return !fileMountPoints.contains(QString::fromUtf8(mountPoint)); },
        [uuids](const MountEntry &mount) {
            // A source without an entry gets "uuid-" plus the last part of its path, so
            // "/dev/sda1" gives "uuid-sda1" and "nas:/archiv" gives "uuid-archiv". A source
            // without a slash, such as "tmpfs", keeps its whole text. Identities therefore stay
            // the same from run to run unless afterUuids overrides one.
            return uuids.value(mount.source, QStringLiteral("uuid-") + mount.source.section(QLatin1Char('/'), -1));
        },
    };
}

const QDate firstDay(2026, 3, 2);

// "C 3 /" per drive: letter, type code, mount point.
QStringList describe(const DriveMap &map)
{
    QStringList lines;
    for (const MountedDrive &drive : map.drives())
        lines.append(QStringLiteral("%1 %2 %3").arg(drive.letter).arg(drive.type).arg(drive.mount.mountPoint));
    return lines;
}

// The root on the NVMe disk has mount ID 25, and the other lines of most rows name it as their
// parent. Rows with a different root leave this line out.
const char rootLine[] = "25 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n";

} // namespace

class TestDriveMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void classification_data();
    void classification();
    void lettersStayWithTheirFileSystems_data();
    void lettersStayWithTheirFileSystems();
    void lettersEndAtZ();
    void lettersStayWithTheKernelsBytes();
    void decodesMountFields_data();
    void decodesMountFields();
    void pinsFromIniEntries();
    void pinProblemsNameTheLine_data();
    void pinProblemsNameTheLine();

private:
    // The map of a mount table on the fixtures' disks.
    DriveMap mapOf(const QByteArray &mountInfo, const DrivePins &pins) const;

    // Built once in initTestCase and only read after that, so every test function sees the same
    // machine.
    FakeSysfs m_sysfs;
};

DriveMap TestDriveMap::mapOf(const QByteArray &mountInfo, const DrivePins &pins) const
{
    // Starts with no memory on the first day, so letters follow only the classification order and
    // the pins.
    const SysfsBlockDevices blockDevices(m_sysfs.root());
    return DriveMap::fromMounts(parseMountInfo(mountInfo), checksOf(blockDevices), pins, {}, firstDay);
}

void TestDriveMap::initTestCase()
{
    QVERIFY(QDir(m_sysfs.root()).exists());
    buildMachine(m_sysfs);
}

void TestDriveMap::classification_data()
{
    // mountInfo is parsed as it stands, and pins is the pin text (empty for none). drives lists
    // describe's lines in letter order: C: first, then the fixed disks, then the other kinds, each
    // kind sorted by mount point.
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QString>("pins");
    QTest::addColumn<QStringList>("drives");

    // The fixed /home and the unflagged USB disk come first, then the stick, the DVD and the tmpfs
    // mounts. Left out are sysfs, proc, devtmpfs, devpts, cgroup2, binfmt_misc, /boot/efi, the two
    // FUSE helpers under /run/user, the ramfs, and the last line, which is not a mount line. The
    // stick's \040 becomes a blank.
    QTest::newRow("desktop with USB stick, DVD and RAM disks")
        << QByteArray(rootLine) + QByteArray(R"(26 25 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw
27 25 0:23 / /proc rw shared:3 - proc proc rw
28 25 0:5 / /dev rw shared:4 - devtmpfs udev rw,size=8000k
29 28 0:24 / /dev/pts rw shared:5 - devpts devpts rw
30 25 0:25 / /run rw shared:6 - tmpfs tmpfs rw,size=1600k
31 26 0:26 / /sys/fs/cgroup rw shared:7 - cgroup2 cgroup2 rw
32 25 259:1 / /boot/efi rw shared:8 - vfat /dev/nvme0n1p1 rw
33 25 8:3 / /home rw shared:9 - ext4 /dev/sda3 rw
34 30 0:27 / /run/user/1000 rw shared:10 - tmpfs tmpfs rw
35 34 0:28 / /run/user/1000/gvfs rw shared:11 - fuse.gvfsd-fuse gvfsd-fuse rw
36 34 0:29 / /run/user/1000/doc rw shared:12 - fuse.portal portal rw
37 25 8:17 / /media/anna/USB\040STICK rw shared:13 - vfat /dev/sdb1 rw
38 25 11:0 / /media/anna/FILME ro shared:14 - udf /dev/sr0 ro
39 25 0:30 / /tmp rw shared:15 - tmpfs tmpfs rw
40 30 0:31 / /run/credentials/systemd-sysusers.service ro shared:16 - ramfs none ro
41 25 8:33 / /mnt/usb-disk rw shared:17 - ext4 /dev/sdc1 rw
42 27 0:32 / /proc/sys/fs/binfmt_misc rw shared:18 - binfmt_misc binfmt_misc rw
this line is no mount
)") << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /mnt/usb-disk", "F 2 /media/anna/USB STICK",
                       "G 5 /media/anna/FILME", "H 6 /run", "I 6 /run/user/1000", "J 6 /tmp"};

    // nfs, nfs4, cifs, sshfs and fuse.mystery, whose source has the host:path form, all become
    // network shares (type 4). The ZFS dataset of another pool is a fixed disk, and the encfs
    // mount gives no drive.
    QTest::newRow("NFS, sshfs and SMB shares, a ZFS dataset")
        << QByteArray(rootLine) + QByteArray(R"(50 25 0:40 / /mnt/nfs rw - nfs4 fileserver:/export/home rw
51 25 0:41 / /home/anna/remote rw - fuse.sshfs anna@build.example:/srv rw
52 25 0:42 / /mnt/share rw - cifs //nas/public rw
53 25 0:43 / /mnt/old-nfs rw - nfs 10.0.0.5:/data rw
54 25 0:44 / /mnt/other rw - fuse.mystery server:/path rw
55 25 0:45 / /tank/data rw - zfs tank/data rw
56 25 0:46 / /mnt/enc rw - fuse.encfs encfs rw
)") << QString()
        << QStringList{"C 3 /", "D 3 /tank/data", "E 4 /home/anna/remote", "F 4 /mnt/nfs", "G 4 /mnt/old-nfs",
                       "H 4 /mnt/other", "I 4 /mnt/share"};

    // There is one drive per file system. sda3 is mounted whole at /srv/data and at /data and
    // appears once, under /data, which sorts first; /w only shows its /www folder. The /home bind
    // is the root's own file system again. sda1 is mounted only through /var/lib/app and still
    // gets a drive.
    QTest::newRow("bind mounts and one device mounted twice")
        << QByteArray(rootLine) + QByteArray(R"(60 25 8:3 / /srv/data rw - ext4 /dev/sda3 rw
61 25 8:3 /www /w rw - ext4 /dev/sda3 rw
62 25 8:3 / /data rw - ext4 /dev/sda3 rw
63 25 259:2 /home /home rw - ext4 /dev/nvme0n1p2 rw
64 25 8:1 /var/lib/app /var/lib/app rw - ext4 /dev/sda1 rw
)") << QString() << QStringList{"C 3 /", "D 3 /data", "E 3 /var/lib/app"};

    // The subvolumes of nvme0n1p2 all belong to the root's file system and give no drive of their
    // own. This holds even though the line for "/" comes last and /mnt/btrfs-top mounts the top
    // level. sda3's subvolume gives D:, and sdb1 is removable.
    QTest::newRow("btrfs subvolumes")
        << QByteArray(R"(26 25 0:31 /@home /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home
27 25 0:31 /@snapshots /.snapshots rw - btrfs /dev/nvme0n1p2 rw,subvol=/@snapshots
28 25 0:31 / /mnt/btrfs-top rw - btrfs /dev/nvme0n1p2 rw,subvol=/
29 25 0:35 /@data /srv/data rw - btrfs /dev/sda3 rw,subvol=/@data
30 25 0:36 / /media/anna/BACKUP rw - btrfs /dev/sdb1 rw
25 1 0:31 /@ / rw - btrfs /dev/nvme0n1p2 rw,subvol=/@
)") << QString() << QStringList{"C 3 /", "D 3 /srv/data", "E 2 /media/anna/BACKUP"};

    // A mount covered by a later mount at the same place, or at a directory above it, gives no
    // drive. That covers sda3 under the tmpfs at /mnt/data, sda1 under sdc1, the stick whose
    // parent mount 71 is covered, and sde1 under the tmpfs at /srv. sda2 hangs off the covering
    // sdc1 and stays.
    QTest::newRow("over-mounted directories")
        << QByteArray(rootLine) + QByteArray(R"(70 25 8:3 / /mnt/data rw - ext4 /dev/sda3 rw
71 25 8:1 / /mnt/old rw - ext4 /dev/sda1 rw
72 71 8:17 / /mnt/old/stick rw - vfat /dev/sdb1 rw
73 70 0:50 / /mnt/data rw - tmpfs tmpfs rw
74 71 8:33 / /mnt/old rw - ext4 /dev/sdc1 rw
75 74 8:2 / /mnt/old/new rw - ext4 /dev/sda2 rw
76 25 8:65 / /srv/a/b rw - ext4 /dev/sde1 rw
77 25 0:51 / /srv rw - tmpfs tmpfs rw
)") << QString() << QStringList{"C 3 /", "D 3 /mnt/old", "E 3 /mnt/old/new", "F 6 /mnt/data", "G 6 /srv"};

    // The bytes that are not UTF-8 all print as U+FFFD, yet four drives remain. Mount points are
    // told apart by their bytes, so mount 44 covers only mount 43 and not the tmpfs 42.
    QTest::newRow("mount points that differ only in a byte that is no UTF-8")
        << QByteArray(rootLine) + QByteArray("40 25 8:1 / /mnt/\xff rw - ext4 /dev/sda1 rw\n"
                                             "41 25 8:2 / /mnt/\xfe rw - ext4 /dev/sda2 rw\n"
                                             "42 25 0:50 / /srv/\xff rw - tmpfs tmpfs rw\n"
                                             "43 25 0:51 / /srv/\xfe rw - tmpfs tmpfs rw\n"
                                             "44 43 0:52 / /srv/\xfe rw - tmpfs tmpfs rw\n")
        << QString()
        << QStringList{"C 3 /", QStringLiteral("D 3 /mnt/\uFFFD"), QStringLiteral("E 3 /mnt/\uFFFD"),
                       QStringLiteral("F 6 /srv/\uFFFD"), QStringLiteral("G 6 /srv/\uFFFD")};
    // Snap images, snapfuse, every overlay wherever it is mounted, nsfs, the erofs image and the
    // shm tmpfs give no drive. Only the ext4 partition at /var/lib/docker does.
    QTest::newRow("snap images and container overlays")
        << QByteArray(rootLine) + QByteArray(R"(80 25 7:1 / /snap/core22/1122 ro - squashfs /dev/loop1 ro
81 25 0:60 / /snap/firefox/2000 ro - fuse.snapfuse snapfuse ro
82 25 0:61 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=/x
83 25 0:62 / /var/lib/containers/storage/overlay/def/merged rw - overlay overlay rw
84 25 0:63 / /mnt/union rw - overlay overlay rw
85 25 0:64 / /run/netns/cni-1 rw - nsfs nsfs rw
86 25 7:2 / /mnt/live ro - erofs /dev/loop2 ro
87 25 0:65 / /var/lib/docker/containers/abc/mounts/shm rw - tmpfs shm rw
88 25 8:1 / /var/lib/docker rw - ext4 /dev/sda1 rw
)") << QString() << QStringList{"C 3 /", "D 3 /var/lib/docker"};

    // The overlay root is still C:. The directory check turns away the three file binds, the tmpfs
    // mounts under /dev give no drive, and sda1's volume folder at /data becomes D:.
    QTest::newRow("inside a container")
        << QByteArray(R"(300 250 0:70 / / rw - overlay overlay rw,lowerdir=/l,upperdir=/u
301 300 0:71 / /proc rw - proc proc rw
302 300 0:72 / /dev rw - tmpfs tmpfs rw,size=65536k
303 302 0:73 / /dev/shm rw - tmpfs shm rw
304 300 8:1 /var/lib/docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 /dev/sda1 rw
305 300 8:1 /var/lib/docker/containers/abc/hostname /etc/hostname rw - ext4 /dev/sda1 rw
306 300 8:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/sda1 rw
307 300 8:1 /var/lib/docker/volumes/v/_data /data rw - ext4 /dev/sda1 rw
308 301 0:71 /bus /proc/bus ro - proc proc rw
)") << QString() << QStringList{"C 3 /", "D 3 /data"};

    // D's path has no mount, so D: stays empty and unpinned drives start at F:. The lower-case "e"
    // and the trailing slash still pin /home to E:.
    QTest::newRow("pinned letters, one mount point missing")
        << QByteArray(rootLine) + QByteArray(R"(90 25 8:1 / /boot rw - ext4 /dev/sda1 rw
91 25 8:3 / /home rw - ext4 /dev/sda3 rw
92 25 8:2 / /srv/data rw - ext4 /dev/sda2 rw
93 25 8:33 / /mnt/x rw - ext4 /dev/sdc1 rw
)") << "D=/srv/missing e=/home/ Z=/srv/data"
        << QStringList{"C 3 /", "E 3 /home", "F 3 /boot", "G 3 /mnt/x", "Z 3 /srv/data"};

    // The root on the mapper device is fixed. fuseblk on sdb1 is classed by its device, so it is
    // removable.
    QTest::newRow("loop and device-mapper stacks")
        << QByteArray(R"(25 1 254:0 / / rw - ext4 /dev/mapper/cryptroot rw
90 25 8:49 / /media/anna/CARD rw - vfat /dev/sdd1 rw
91 25 7:0 / /mnt/image rw - ext4 /dev/loop0 rw
92 25 0:80 / /mnt/secret rw - ext4 /dev/mapper/cryptstick rw
93 25 7:3 / /mnt/orphan rw - ext4 /dev/loop3 rw
94 25 0:81 / /media/anna/WINDISK rw - fuseblk /dev/sdb1 rw
)") << QString()
        << QStringList{"C 3 /", "D 3 /mnt/orphan", "E 2 /media/anna/CARD", "F 2 /media/anna/WINDISK",
                       "G 2 /mnt/image", "H 2 /mnt/secret"};

    // Only the 9p share at /mnt/c is a drive of the mounts under /usr/lib/wsl and /mnt. The
    // container roots, the shm mounts, the tmpfs and the sdc1 volumes under /var/lib/kubelet, the
    // nspawn tmpfs and /boot/efi are left out. /boot and /var/lib/kubelet are fixed disks.
    QTest::newRow("WSL, container runtimes, kubelet, nspawn and the EFI partition")
        << QByteArray(rootLine) + QByteArray(R"(40 25 0:50 / /usr/lib/wsl/drivers ro - 9p drivers ro
41 25 0:51 / /usr/lib/wsl/lib rw - overlay none rw
42 25 0:52 / /mnt/wsl rw - tmpfs none rw
43 25 0:53 / /mnt/wslg rw - tmpfs none rw
44 43 8:2 / /mnt/wslg/distro ro - ext4 /dev/sda2 ro
45 25 0:54 / /mnt/c rw - 9p C:\ rw
46 25 0:55 / /run/containerd/io.containerd.runtime.v2.task/k8s.io/abc/rootfs rw - overlay overlay rw
47 25 0:56 / /run/containerd/io.containerd.grpc.v1.cri/sandboxes/abc/shm rw - tmpfs shm rw
48 25 0:57 / /run/k3s/containerd/io.containerd.runtime.v2.task/k8s.io/def/rootfs rw - overlay overlay rw
49 25 8:1 / /var/lib/kubelet rw - ext4 /dev/sda1 rw
50 49 0:58 / /var/lib/kubelet/pods/uid-1/volumes/kubernetes.io~projected/kube-api-access rw - tmpfs tmpfs rw
51 49 8:33 / /var/lib/kubelet/plugins/kubernetes.io/csi/pv/pvc-1/globalmount rw - ext4 /dev/sdc1 rw
52 49 8:33 / /var/lib/kubelet/pods/uid-1/volumes/kubernetes.io~csi/pvc-1/mount rw - ext4 /dev/sdc1 rw
53 25 0:59 / /run/systemd/nspawn/propagate/web rw - tmpfs tmpfs rw
54 25 8:3 / /boot rw - ext4 /dev/sda3 rw
55 54 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw
)") << QString() << QStringList{"C 3 /", "D 3 /boot", "E 3 /var/lib/kubelet", "F 4 /mnt/c"};

    // Every dataset has its own device number. Only the first part of the source, rpool, bpool or
    // tank, names its pool.
    const QByteArray zfsMachine(R"(25 1 0:21 / / rw - zfs rpool/ROOT/debian rw
26 25 0:22 / /home rw - zfs rpool/home rw
27 26 0:23 / /home/anna rw - zfs rpool/home/anna rw
28 25 0:24 / /var/log rw - zfs rpool/var/log rw
29 25 0:25 / /srv rw - zfs rpool/srv rw
30 25 0:26 / /tank rw - zfs tank rw
31 30 0:27 / /tank/backup rw - zfs tank/backup rw
32 30 0:28 / /tank/media rw - zfs tank/media rw
33 31 0:29 / /tank/backup/.zfs/snapshot/daily ro - zfs tank/backup@daily ro
34 25 0:30 / /boot rw - zfs bpool/BOOT/debian rw
35 34 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw
)");
    // Without pins, the datasets of the root pool fold into C:. bpool gives /boot and tank gives
    // /tank, while tank's children and the read-only snapshot give nothing.
    QTest::newRow("root on ZFS: one drive per pool") << zfsMachine << QString()
                                                     << QStringList{"C 3 /", "D 3 /boot", "E 3 /tank"};
    // Pinned datasets become drives of their own, even /srv of the root pool. D=/tank moves tank
    // ahead of /boot, which then takes the first free letter, E:.
    QTest::newRow("root on ZFS: pinned datasets are drives of their own")
        << zfsMachine << "F=/tank/media G=/srv D=/tank"
        << QStringList{"C 3 /", "D 3 /tank", "E 3 /boot", "F 3 /tank/media", "G 3 /srv"};

    // The mount at "/" is C: and a fixed disk even when it is an NFS share.
    QTest::newRow("root on NFS is still the fixed disk C:")
        << QByteArray(R"(20 1 0:20 / / rw - nfs4 server:/roots/ws7 rw
21 20 0:21 / /tmp rw - tmpfs tmpfs rw
)") << QString() << QStringList{"C 3 /", "D 6 /tmp"};
}

void TestDriveMap::classification()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QString, pins);
    QFETCH(QStringList, drives);

    const DriveMap map = mapOf(mountInfo, pinsOf(pins));
    QCOMPARE(describe(map), drives);
}

namespace {

// An office machine: C: on the NVMe disk, three partitions of the SATA disk.
const QByteArray officeMachine = QByteArray(rootLine) + QByteArray(R"(30 25 8:3 / /home rw - ext4 /dev/sda3 rw
31 25 8:1 / /srv/daten rw - ext4 /dev/sda1 rw
32 25 8:2 / /tmp/mnt rw - ext4 /dev/sda2 rw
)");
// This is what a fresh map makes of officeMachine. Every letter row's first run must give at least
// its C:, D: and E:.
const QStringList officeLetters{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 3 /tmp/mnt"};

// The office machine without /srv/daten.
QByteArray withoutDaten()
{
    QByteArray table = officeMachine;
    // The whole line is removed, newline included, so the table keeps one mount per line.
    return table.replace("31 25 8:1 / /srv/daten rw - ext4 /dev/sda1 rw\n", "");
}

// A USB hard disk (no removable flag: a fixed disk) whose mount point sorts before /srv and /tmp.
const QByteArray usbDisk("33 25 8:33 / /run/media/admin/BACKUP rw - ext4 /dev/sdc1 rw\n");

} // namespace

// Each row runs the recording three times (the middle run is left out when its table is empty): on the first
// day, on a later day and on the last day, each with the memory that the run before kept.
void TestDriveMap::lettersStayWithTheirFileSystems_data()
{
    // The during columns describe the middle run, which an empty table skips. The after columns
    // give the last run's table, its day, its UUID overrides in uuidsOf's form, its pins, and the
    // expected drives.
    QTest::addColumn<QByteArray>("during");
    QTest::addColumn<int>("duringDay");
    QTest::addColumn<QStringList>("duringDrives");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("afterDay");
    QTest::addColumn<QString>("afterUuids");
    QTest::addColumn<QString>("afterPins");
    QTest::addColumn<QStringList>("afterDrives");

    QTest::newRow("nothing changes") << QByteArray() << 0 << QStringList() << officeMachine << 1 << QString()
                                     << QString() << officeLetters;
    // On a fresh map, BACKUP would take E:, because /run sorts before /srv. The memory keeps E:
    // and F: in place, so the new disk gets G:.
    QTest::newRow("USB disk plugged in: it takes G:, /tmp/mnt stays F:")
        << QByteArray() << 0 << QStringList() << officeMachine + usbDisk << 1 << QString() << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 3 /tmp/mnt", "G 3 /run/media/admin/BACKUP"};
    // sde1's mounts under /var/lib/kubelet and the container root give no drive. sdc1 at
    // /mnt/disks/ssd0 is a fixed disk.
    QTest::newRow("Kubernetes volume attached: no drive, a local volume takes G:")
        << QByteArray() << 0 << QStringList()
        << officeMachine + QByteArray(R"(40 25 8:65 / /var/lib/kubelet/plugins/kubernetes.io/csi/pv/pvc-9/globalmount rw - ext4 /dev/sde1 rw
41 25 8:65 / /var/lib/kubelet/pods/uid-9/volumes/kubernetes.io~csi/pvc-9/mount rw - ext4 /dev/sde1 rw
42 25 0:60 / /run/containerd/io.containerd.runtime.v2.task/k8s.io/c9/rootfs rw - overlay overlay rw
43 25 8:33 / /mnt/disks/ssd0 rw - ext4 /dev/sdc1 rw
)")
        << 1 << QString() << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 3 /tmp/mnt", "G 3 /mnt/disks/ssd0"};
    // On day 1, /srv/daten is missing, and E: stays free for it even though BACKUP would sort
    // there. On day 7 the disk takes E: again.
    QTest::newRow("disk away for a week: its letter waits for it")
        << withoutDaten() + usbDisk << 1
        << QStringList{"C 3 /", "D 3 /home", "F 3 /tmp/mnt", "G 3 /run/media/admin/BACKUP"}
        << officeMachine + usbDisk << 7 << QString() << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 3 /tmp/mnt", "G 3 /run/media/admin/BACKUP"};
    // The disk is missing on day 100, a hundred days after it was last seen, and loses E: to
    // BACKUP. When it comes back on day 101, it takes the first free letter, G:. With the row
    // above, this puts the limit between 7 and 100 days.
    QTest::newRow("disk away for 100 days: its letter went to another")
        << withoutDaten() + usbDisk << 100
        << QStringList{"C 3 /", "D 3 /home", "E 3 /run/media/admin/BACKUP", "F 3 /tmp/mnt"}
        << officeMachine + usbDisk << 101 << QString() << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /run/media/admin/BACKUP", "F 3 /tmp/mnt", "G 3 /srv/daten"};
    // The memory's dates are a hundred days old, but every file system is present, and each one
    // keeps its letter.
    QTest::newRow("no run for 100 days: every disk keeps its letter")
        << QByteArray() << 0 << QStringList() << officeMachine + usbDisk << 100 << QString() << QString()
        << QStringList{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 3 /tmp/mnt", "G 3 /run/media/admin/BACKUP"};
    // The override gives /dev/sda1 a new identity. E: stays held for the old identity, and
    // /srv/daten counts as new and takes G:.
    QTest::newRow("reformatted disk: a new file system, E: stays reserved for the old one")
        << QByteArray() << 0 << QStringList() << officeMachine << 1 << "sda1=neu-formatiert" << QString()
        << QStringList{"C 3 /", "D 3 /home", "F 3 /tmp/mnt", "G 3 /srv/daten"};
    // The pin outranks the remembered E: of /srv/daten, which then takes F:, the letter that
    // /tmp/mnt gave up.
    QTest::newRow("pin added: the pin beats the memory, the ousted disk takes the freed letter")
        << QByteArray() << 0 << QStringList() << officeMachine << 1 << QString() << "E=/tmp/mnt"
        << QStringList{"C 3 /", "D 3 /home", "E 3 /tmp/mnt", "F 3 /srv/daten"};
    // The share's identity is "uuid-archiv" in both runs, because it comes from the source and not
    // from the mount point. So the share keeps F: after moving from /tmp/mnt to /mnt/archiv.
    QTest::newRow("network share mounted elsewhere keeps its letter")
        << QByteArray() << 0 << QStringList()
        << QByteArray(officeMachine).replace("8:2 / /tmp/mnt rw - ext4 /dev/sda2", "0:70 / /mnt/archiv rw - nfs4 nas:/archiv")
        << 1 << QString() << QString() << QStringList{"C 3 /", "D 3 /home", "E 3 /srv/daten", "F 4 /mnt/archiv"};
}

void TestDriveMap::lettersStayWithTheirFileSystems()
{
    QFETCH(QByteArray, during);
    QFETCH(int, duringDay);
    QFETCH(QStringList, duringDrives);
    QFETCH(QByteArray, after);
    QFETCH(int, afterDay);
    QFETCH(QString, afterUuids);
    QFETCH(QString, afterPins);
    QFETCH(QStringList, afterDrives);

    const SysfsBlockDevices blockDevices(m_sysfs.root());
    // The first run makes the memory; the share in the network row is then at /tmp/mnt.
    const QByteArray before = after.contains("nas:/archiv")
        ? QByteArray(officeMachine).replace("8:2 / /tmp/mnt rw - ext4 /dev/sda2", "0:70 / /tmp/mnt rw - nfs4 nas:/archiv")
        : officeMachine;
    // The first run, on day 0, has no pins and no memory; its memory() seeds the next run.
    DriveMap map = DriveMap::fromMounts(parseMountInfo(before), checksOf(blockDevices), {}, {}, firstDay);
    // Only C:, D: and E: are compared, because in the network row F: of this run is the share
    // (type 4) and not the fixed /tmp/mnt of officeLetters.
    QCOMPARE(describe(map).mid(0, 3), officeLetters.mid(0, 3));
    if (!during.isEmpty()) {
        map = DriveMap::fromMounts(parseMountInfo(during), checksOf(blockDevices), {}, map.memory(),
                                   firstDay.addDays(duringDay));
        QCOMPARE(describe(map), duringDrives);
    }
    // UUID overrides and pins apply only to the last run, so the memory it reads was made with the
    // unchanged identities.
    map = DriveMap::fromMounts(parseMountInfo(after), checksOf(blockDevices, uuidsOf(afterUuids)), pinsOf(afterPins),
                               map.memory(), firstDay.addDays(afterDay));
    QCOMPARE(describe(map), afterDrives);
    // What the next run starts from: every listed drive but C: under its letter, seen on the last day.
    for (const MountedDrive &drive : map.drives()) {
        // C: is left out because the memory holds no entry for it, as lettersEndAtZ shows.
        if (drive.letter == QLatin1Char('C'))
            continue;
        // value() on a missing letter returns a default entry, so a forgotten drive fails the
        // identity comparison.
        const RememberedLetter remembered = map.memory().letters().value(drive.letter);
        QCOMPARE(remembered.identity, drive.identity);
        QCOMPARE(remembered.lastSeen, firstDay.addDays(afterDay));
    }
}

void TestDriveMap::lettersEndAtZ()
{
    QByteArray mountInfo(rootLine);
    for (int n = 1; n <= 30; ++n)
        mountInfo += QStringLiteral("%1 25 0:%1 / /run/t%2 rw - tmpfs tmpfs rw\n").arg(100 + n).arg(n, 2, 10, QLatin1Char('0')).toUtf8();
    const SysfsBlockDevices blockDevices(m_sysfs.root());
    const DriveMap map = DriveMap::fromMounts(parseMountInfo(mountInfo), checksOf(blockDevices), {}, {}, firstDay);
    // D: to Z: are 23 letters, so there are 24 drives counting C:. Z:, the 23rd of them, goes to
    // /run/t23.
    QCOMPARE(map.drives().size(), 24);
    QCOMPARE(map.drive(QLatin1Char('Z'))->mount.mountPoint, QStringLiteral("/run/t23"));
    QVERIFY(!map.drive(QLatin1Char('A')));
    // The seven left over are named, in the order they would have come.
    QStringList withoutLetter;
    for (const MountedDrive &drive : map.withoutLetter())
        withoutLetter.append(drive.mount.mountPoint);
    QCOMPARE(withoutLetter, (QStringList{"/run/t24", "/run/t25", "/run/t26", "/run/t27", "/run/t28", "/run/t29",
                                         "/run/t30"}));
    // The memory holds the 23 lettered drives other than C:, and nothing for the seven left
    // without a letter.
    QCOMPARE(map.memory().letters().size(), 23);
}

// Two mount points whose text is alike (bytes that are no UTF-8) are two file systems to the memory too: each
// keeps its letter when the table lists them the other way round.
void TestDriveMap::lettersStayWithTheKernelsBytes()
{
    const QByteArray first("50 25 0:50 / /srv/\xff rw - tmpfs tmpfs rw\n");
    const QByteArray second("51 25 0:51 / /srv/\xfe rw - tmpfs tmpfs rw\n");
    const SysfsBlockDevices blockDevices(m_sysfs.root());
    const DriveMap before = DriveMap::fromMounts(parseMountInfo(rootLine + first + second), checksOf(blockDevices), {},
                                                 {}, firstDay);
    // The root and the two tmpfs mounts. The two tmpfs identities must differ, although their
    // mount points read the same as text.
    QCOMPARE(before.drives().size(), 3);
    QVERIFY(before.drives()[1].identity != before.drives()[2].identity);
    int unreadable = -1;
    // The memory goes through its text form, as it does between two real runs. unreadable counts
    // the lines that fromText could not read.
    const LetterMemory memory = LetterMemory::fromText(before.memory().toText(), unreadable);
    QCOMPARE(unreadable, 0);
    const QByteArray moved("52 25 0:53 / /srv/\xfe rw - tmpfs tmpfs rw\n");
    // The second mount now comes first, under a new device number. The tmpfs at /aaa sorts before
    // /srv and would take D: on a fresh map.
    const DriveMap after = DriveMap::fromMounts(parseMountInfo(rootLine + moved + QByteArray("53 25 0:52 / /aaa rw - tmpfs tmpfs rw\n") + first),
                                                checksOf(blockDevices), {}, memory, firstDay.addDays(1));
    // Each drive of the first run is found again by its bytes, which tell the two mounts apart
    // where the text cannot, and it must still have its letter.
    for (const MountedDrive &drive : before.drives()) {
        const auto same = std::find_if(after.drives().begin(), after.drives().end(), [&drive](const MountedDrive &other) {
            return other.mount.mountPointBytes == drive.mount.mountPointBytes;
        });
        QVERIFY(same != after.drives().end());
        QCOMPARE(same->letter, drive.letter);
    }
}

void TestDriveMap::decodesMountFields_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("decoded");

    // Mount fields write blank, tab, newline and backslash as a backslash followed by three octal
    // digits: \040, \011, \012 and \134.
    QTest::newRow("blank") << QByteArray(R"(/media/USB\040STICK)") << "/media/USB STICK";
    QTest::newRow("tab and newline") << QByteArray(R"(/mnt/a\011b\012c)") << "/mnt/a\tb\nc";
    QTest::newRow("backslash") << QByteArray(R"(/mnt/a\134b)") << "/mnt/a\\b";
    QTest::newRow("UTF-8 kept") << QByteArray("/media/M\xc3\xbcller") << QStringLiteral("/media/Müller");
    // A backslash that is not followed by three octal digits stays as it is, so "\b" and the
    // two-digit "\04" come out unchanged.
    QTest::newRow("lone backslash kept") << QByteArray(R"(/mnt/a\b\04)") << "/mnt/a\\b\\04";
}

void TestDriveMap::decodesMountFields()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, decoded);
    QCOMPARE(decodeMountField(field), decoded);
}

void TestDriveMap::pinsFromIniEntries()
{
    // Reading folds "d" to D: and drops the trailing slash. It keeps the first D: and skips the
    // second, rejects C:, the relative path and "FF", trims " g " to G:, and collapses the doubled
    // slash.
    const DrivePins pins = readPinLines({{"d", "/srv/daten/"},
                                          {"D", "/srv/other"},
                                          {"C", "/boot"},
                                          {"E", "relative/path"},
                                          {"FF", "/mnt/f"},
                                          {" g ", "/mnt//g"}})
                               .pins;
    QCOMPARE(pins, (DrivePins{{QLatin1Char('D'), "/srv/daten"}, {QLatin1Char('G'), "/mnt/g"}}));
}

void TestDriveMap::pinProblemsNameTheLine_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("problems");
    const QString file = QStringLiteral("„laufwerke.ini“: ");
    const QString skipped = file + QStringLiteral("Die Zeile „%1“ wird übergangen: %2.");
    const QString letterRule = QStringLiteral("vor dem „=“ steht ein Laufwerksbuchstabe von D bis Z ohne Doppelpunkt, "
                                              "etwa „D=/srv/daten“");

    QTest::newRow("all well") << "D=/srv/daten E=/home" << QStringList();
    // A colon, C:, a relative path and a repeated letter are caught while reading. The problem for
    // a repeated letter names the line that took the letter first, whatever the case of either
    // letter.
    QTest::newRow("colon after the letter") << "D:=/srv/daten" << QStringList{skipped.arg("D:=/srv/daten", letterRule)};
    QTest::newRow("colon, no path") << "D:=" << QStringList{skipped.arg("D:=", letterRule)};
    QTest::newRow("C") << "C=/boot"
                       << QStringList{skipped.arg("C=/boot", "C: ist immer „/“ und lässt sich nicht festlegen")};
    QTest::newRow("C without path") << "C=" << QStringList{skipped.arg("C=", "C: ist immer „/“ und lässt sich nicht festlegen")};
    QTest::newRow("relative path")
        << "E=srv/daten"
        << QStringList{skipped.arg("E=srv/daten", "nach dem „=“ steht der Einhängepunkt als absoluter Pfad, etwa „/srv/daten“")};
    QTest::newRow("letter twice") << "D=/srv/daten d=/home"
                                  << QStringList{skipped.arg("d=/home", "D: ist schon mit der Zeile „D=/srv/daten“ festgelegt")};
    // These lines read well but fail against the mounts, so their problems come from
    // map.pinProblems(): a path with nothing mounted, the root, and a tmpfs.
    QTest::newRow("not a mount point")
        << "D=/srv/daten E=/srv/fehlt"
        << QStringList{file + "Zur Zeile „E=/srv/fehlt“: Unter „/srv/fehlt“ ist kein weiteres Laufwerk eingehängt; E: bleibt leer."};
    QTest::newRow("the root") << "D=/"
                              << QStringList{file + "Zur Zeile „D=/“: Unter „/“ ist kein weiteres Laufwerk eingehängt; D: bleibt leer."};
    QTest::newRow("RAM disk")
        << "F=/run/cache"
        << QStringList{file + "Zur Zeile „F=/run/cache“: „/run/cache“ ist eine RAM-Disk (tmpfs), deren Inhalt ein "
                              "Neustart löscht; aufgezeichnet werden nur Festplatten."};
    // C=/ fails as a C: pin while reading, and not as the root.
    QTest::newRow("lines before mounts") << "C=/ F=/run/cache"
                                         << QStringList{skipped.arg("C=/", "C: ist immer „/“ und lässt sich nicht festlegen"),
                                                        file + "Zur Zeile „F=/run/cache“: „/run/cache“ ist eine RAM-Disk "
                                                               "(tmpfs), deren Inhalt ein Neustart löscht; aufgezeichnet "
                                                               "werden nur Festplatten."};
}

void TestDriveMap::pinProblemsNameTheLine()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, problems);
    // /srv/daten and /home are on sda partitions and /run/cache is a tmpfs. /srv/fehlt has no
    // mount.
    const QByteArray mountInfo = QByteArray(rootLine) + "26 25 8:1 / /srv/daten rw - ext4 /dev/sda1 rw\n"
                                                        "27 25 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                                                        "28 25 0:40 / /run/cache rw - tmpfs tmpfs rw\n";
    const PinLines read = pinLinesOf(lines);
    const DriveMap map = mapOf(mountInfo, read.pins);
    // Reading problems come before the map's problems, and each list keeps its own order.
    QCOMPARE(read.problems + map.pinProblems(), problems);
}

QTEST_GUILESS_MAIN(TestDriveMap)
#include "tst_drivemap.moc"
