/*
 * Tests the Windows drive platform against the drives the machine actually reports. C: is checked
 * as a measured fixed disk. The drives named in `PLATTWART_DRIVES` become data rows that compare
 * each drive's type and, for fixed and remote drives, its label, serial and space query. A full
 * batch survey must list only fixed disks, starting with C:, with serials in either the
 * four-dash-four hex form or empty.
 */
#include "drivesurvey.h"
#include "tools.h"
#include "windowsdriveplatform.h"

#include <QRegularExpression>
#include <QTest>

// The drives of the machine as Windows reports them. PLATTWART_DRIVES names the drives that the test's
// machine was given and what they must show, "D:3:LABEL:SERIAL" separated by ";" (as scripts/windows/ci.sh
// maps them under Wine); C: is always a fixed disk.
class TestWindowsDrivePlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cIsAMeasuredFixedDisk();
    void givenDrives_data();
    void givenDrives();
    void batchSurveyListsFixedDisksOnly();
};

void TestWindowsDrivePlatform::cIsAMeasuredFixedDisk()
{
    // No `refresh()` is called before querying this platform.
    const WindowsDrivePlatform platform;
    QCOMPARE(platform.driveType(u'C'), int(DriveType::Fixed));
    const DiskSpace space = platform.diskSpace(u'C');
    QVERIFY2(!space.failed(), qPrintable(space.failure));
    QVERIFY(space.capacity > 0);
    // Free space must lie between 0 and the capacity.
    QVERIFY(space.free >= 0 && space.free <= space.capacity);
    QVERIFY(!platform.volumeData(u'C').fileSystem.isEmpty());
}

void TestWindowsDrivePlatform::givenDrives_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("serial");
    const QString given = qEnvironmentVariable("PLATTWART_DRIVES");
    if (given.isEmpty())
        QSKIP("PLATTWART_DRIVES names no drives of this machine");
    // Empty entries are skipped, so a trailing ";" adds no row.
    for (const QString &drive : given.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = drive.split(u':');
        // A fifth field is accepted but not used.
        QVERIFY2(parts.size() == 4 || parts.size() == 5, qPrintable(drive));
        // The row takes the first character of the first field as the letter; for example,
        // "E:2:STICK:1A2B-3C4D" gives letter E, type 2, label STICK and serial 1A2B-3C4D.
        QTest::newRow(qPrintable(parts[0])) << parts[0].at(0) << parts[1].toInt() << parts[2] << parts[3];
    }
}

void TestWindowsDrivePlatform::givenDrives()
{
    QFETCH(QChar, letter);
    QFETCH(int, type);
    QFETCH(QString, label);
    QFETCH(QString, serial);
    const WindowsDrivePlatform platform;
    QCOMPARE(platform.driveType(letter), type);
    // Only fixed and remote drives are checked beyond their type.
    if (type != DriveType::Fixed && type != DriveType::Remote)
        return;
    // When no volume info comes back, a default `VolumeInfo` is compared in its place.
    const VolumeInfo volume = tools::VolumeInfoText(letter, platform).value_or(VolumeInfo{});
    QCOMPARE(volume.label, label);
    QCOMPARE(volume.serial, serial);
    QVERIFY(!platform.diskSpace(letter).failed());
}

void TestWindowsDrivePlatform::batchSurveyListsFixedDisksOnly()
{
    WindowsDrivePlatform platform;
    const SurveyResult survey = FillDriveGrid(platform, SurveyOptions{});
    // At least two rows, so that row 1 exists.
    QVERIFY(survey.table.rowCount() >= 2);
    QCOMPARE(survey.table.cell(1, SurveyTable::Letter), QStringLiteral("C:"));
    for (int row = 1; row < survey.table.rowCount(); ++row) {
        QCOMPARE(survey.table.cell(row, SurveyTable::Type), QStringLiteral("lokale Festplatte"));
        // The serial is either empty or two groups of four upper-case hex digits joined by a dash.
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{4}-[0-9A-F]{4})?$"))
                    .match(survey.table.cell(row, SurveyTable::Serial)).hasMatch());
    }
    QVERIFY(survey.caption.endsWith(QStringLiteral(": Übersicht der Laufwerke")));
}

QTEST_GUILESS_MAIN(TestWindowsDrivePlatform)
#include "tst_windowsdriveplatform.moc"
