/*
 * Checks FillDriveGrid, which reads drives from a FakeDrivePlatform and returns a SurveyResult
 * holding a table, a window layout, a caption and a list of drives that could not be measured.
 * Each test fills the fake through setMeasured or setDrive and calls FillDriveGrid with
 * SurveyOptions made by options(). It then compares single cells or whole columns gathered by
 * column(). The rows pin down which drive types are listed under lokal, which rows get figures,
 * how bytes become MB or KB texts and a rounded free share, and how grid and window sizes follow
 * the row count. The last test checks the number-to-text helpers on their own.
 */
#include "drivesurvey.h"
#include "fakedriveplatform.h"
#include "tools.h"

#include <QTest>

namespace {

// Binary units: 100 * GiB divided by MiB gives the 102400 that many rows expect as an MB text.
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 GiB = 1024 * MiB;

// "C=3 D=5" -> drive C of type 3 and drive D of type 5, each measured as 100 GiB with 25 GiB free.
void addDrives(FakeDrivePlatform &platform, const QString &layout)
{
    // Splitting on blanks with empty parts skipped means extra spaces do no harm and an empty
    // layout adds no drive, as the "no listed drive" layout row needs.
    for (const QString &item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        // Only the first character before '=' is used as the letter, and the whole number after it
        // as the type; every drive gets the same 100 GiB capacity and 25 GiB free.
        platform.setMeasured(parts[0].at(0), parts[1].toInt(), 100 * GiB, 25 * GiB);
    }
}

// Starts at row 1 to skip the header row, so a table with only its header gives an empty list.
QStringList column(const SurveyTable &table, int column)
{
    QStringList texts;
    for (int row = 1; row < table.rowCount(); ++row)
        texts.append(table.cell(row, column));
    return texts;
}

// Mbytes defaults to true, so figures are compared in MB unless a row passes false to get KB.
SurveyOptions options(bool lokal, bool Mbytes = true)
{
    SurveyOptions result;
    result.lokal = lokal;
    result.Mbytes = Mbytes;
    return result;
}

} // namespace

class TestDriveSurvey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerRowAndWidths();
    void listedDrives_data();
    void listedDrives();
    void unmeasuredRowsStayEmpty_data();
    void unmeasuredRowsStayEmpty();
    void measuredTexts_data();
    void measuredTexts();
    void unmeasuredDrivesAreNamed();
    void layoutFollowsRowCount_data();
    void layoutFollowsRowCount();
    void captionNamesTheMachine();
    void numberTexts_data();
    void numberTexts();
};

void TestDriveSurvey::headerRowAndWidths()
{
    FakeDrivePlatform platform;
    // An empty fake still yields the header row, so headers and widths are checked without any
    // drive.
    const SurveyResult result = FillDriveGrid(platform, options(true));
    const QStringList headers = {QString(), QStringLiteral("Name"), QStringLiteral("TYP"),
                                 QStringLiteral("Kapazität"), QStringLiteral("Frei"),
                                 QStringLiteral("Frei in %"), QStringLiteral("Serien-Nr"),
                                 QStringLiteral("Filesystem")};
    const QList<int> widths = {20, 100, 100, 80, 80, 55, 60, 55};
    QCOMPARE(result.table.columnCount(), 8);
    int total = 0;
    // columnWidth is static, so the widths do not depend on the table; the eight widths add to
    // 550, and totalColumnWidth must equal that sum.
    for (int c = 0; c < result.table.columnCount(); ++c) {
        QCOMPARE(result.table.cell(0, c), headers[c]);
        QCOMPARE(SurveyTable::columnWidth(c), widths[c]);
        total += SurveyTable::columnWidth(c);
    }
    QCOMPARE(total, SurveyTable::totalColumnWidth);
    // One call to FillDriveGrid must refresh the platform exactly once.
    QCOMPARE(platform.refreshCount(), 1);
}

void TestDriveSurvey::listedDrives_data()
{
    QTest::addColumn<QString>("drives");
    QTest::addColumn<bool>("lokal");
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QStringList>("kinds");

    // Type 3 shows as this text and is listed whether lokal is on or off; with lokal on, types 2,
    // 4 and 5 are left out.
    const QString fixed = QStringLiteral("lokale Festplatte");
    QTest::newRow("fixed C and E, CD-ROM D, lokal on")
        << "C=3 D=5 E=3" << true << QStringList{"C:", "E:"} << QStringList{fixed, fixed};
    QTest::newRow("fixed C and E, CD-ROM D, lokal off")
        << "C=3 D=5 E=3" << false << QStringList{"C:", "D:", "E:"} << QStringList{fixed, "CD-Rom", fixed};
    QTest::newRow("network drive hidden with lokal on") << "C=3 N=4" << true << QStringList{"C:"} << QStringList{fixed};
    QTest::newRow("network drive listed with lokal off")
        << "C=3 N=4" << false << QStringList{"C:", "N:"} << QStringList{fixed, "Netzwerklaufwerk"};
    // With lokal off, each type from 2 to 6 is listed and gets its own kind text.
    QTest::newRow("every kind with lokal off")
        << "D=2 E=3 F=4 G=5 H=6" << false << QStringList{"D:", "E:", "F:", "G:", "H:"}
        << QStringList{"Wechseldatenträger", fixed, "Netzwerklaufwerk", "CD-Rom", "RAM-Disk"};
    // Types 0, 1 and 7 are never listed, and leaving them out leaves no empty rows: G follows C
    // directly.
    QTest::newRow("types 0, 1 and 7 leave no gap")
        << "C=3 D=0 E=1 F=7 G=3" << false << QStringList{"C:", "G:"} << QStringList{fixed, fixed};
    // A and B are skipped even when the fake measures them as fixed drives, while Z, the last
    // letter, is still examined.
    QTest::newRow("A and B are never examined") << "A=3 B=3 Z=3" << false << QStringList{"Z:"} << QStringList{fixed};
    QTest::newRow("no listed drive") << "D=5 E=2" << true << QStringList{} << QStringList{};
}

void TestDriveSurvey::listedDrives()
{
    QFETCH(QString, drives);
    QFETCH(bool, lokal);
    QFETCH(QStringList, letters);
    QFETCH(QStringList, kinds);

    FakeDrivePlatform platform;
    addDrives(platform, drives);
    const SurveyResult result = FillDriveGrid(platform, options(lokal));
    // One header row plus one row per listed drive.
    QCOMPARE(result.table.rowCount(), letters.size() + 1);
    QCOMPARE(column(result.table, SurveyTable::Letter), letters);
    QCOMPARE(column(result.table, SurveyTable::Type), kinds);
}

void TestDriveSurvey::unmeasuredRowsStayEmpty_data()
{
    QTest::addColumn<int>("type");
    // Each of these types is listed with lokal off but gets no figures, although the fake measured
    // it.
    QTest::newRow("removable") << int(DriveType::Removable);
    QTest::newRow("CD-ROM") << int(DriveType::CdRom);
    QTest::newRow("RAM disk") << int(DriveType::RamDisk);
}

void TestDriveSurvey::unmeasuredRowsStayEmpty()
{
    QFETCH(int, type);
    FakeDrivePlatform platform;
    platform.setMeasured(QLatin1Char('C'), DriveType::Fixed, 100 * GiB, 25 * GiB);
    platform.setMeasured(QLatin1Char('D'), type, 4 * GiB, 1 * GiB);
    platform.setMeasured(QLatin1Char('E'), DriveType::Fixed, 100 * GiB, 25 * GiB);

    const SurveyTable table = FillDriveGrid(platform, options(false)).table;
    // C fills row 1, so the drive under test sits in row 2 and E in row 3.
    QCOMPARE(table.cell(2, SurveyTable::Letter), QStringLiteral("D:"));
    // The Type cell holds the same text DriveKindText gives for the number.
    QCOMPARE(table.cell(2, SurveyTable::Type), DriveKindText(type));
    for (int c : {SurveyTable::Name, SurveyTable::Capacity, SurveyTable::Free, SurveyTable::FreePercent,
                  SurveyTable::Serial, SurveyTable::FileSystem})
        QVERIFY2(table.cell(2, c).isEmpty(), qPrintable(QStringLiteral("column %1").arg(c)));
    QCOMPARE(table.cell(3, SurveyTable::Letter), QStringLiteral("E:"));
    // E still gets its figures after the empty row, so one unmeasured row does not stop the rest:
    // 100 GiB in MB is 102400.
    QCOMPARE(table.cell(3, SurveyTable::Capacity), QStringLiteral("102400"));
}

void TestDriveSurvey::measuredTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("Mbytes");
    QTest::addColumn<QString>("capacityText");
    QTest::addColumn<QString>("freeText");
    QTest::addColumn<QString>("percentText");

    const int fixed = DriveType::Fixed;
    // 100 GiB / 1 MiB = 102400 and 25 GiB / 1 MiB = 25600; the share is 25600 / 102400 = 25 %.
    QTest::newRow("MB") << fixed << 100 * GiB << 25 * GiB << true << "102400" << "25600" << "25 %";
    // The same drive in KB: 1024 times the numbers, the same share.
    QTest::newRow("KB") << fixed << 100 * GiB << 25 * GiB << false << "104857600" << "26214400" << "25 %";
    // A network drive, when listed, is measured and gets figures, unlike removable, CD-ROM and RAM
    // disk rows.
    QTest::newRow("network drive measured") << int(DriveType::Remote) << 8 * GiB << 2 * GiB << true << "8192"
                                            << "2048" << "25 %";
    // 1.5 MiB shows as 2 and 0.5 MiB as 1, both rounded away from zero; the share 0.5 / 1.5 is
    // 33.3 %, so 33.
    QTest::newRow("half a unit rounds away from zero")
        << fixed << 3 * MiB / 2 << MiB / 2 << true << "2" << "1" << "33 %";
    // 400 KiB is about 0.39 MB, which rounds to 0 and shows as an empty text; the share is far
    // below 1 %, also rounds to 0, and leaves only " %".
    QTest::newRow("less than half a unit free")
        << fixed << 1024 * GiB << 400 * 1024LL << true << "1048576" << "" << " %";
    // In KB, 200 and 85 bytes are below half a unit and show empty, while 85 / 200 = 42.5 % rounds
    // up to 43.
    QTest::newRow("share of exactly 42.5 rounds up") << fixed << 200LL << 85LL << false << "" << "" << "43 %";
    QTest::newRow("full share") << fixed << GiB << GiB << true << "1024" << "1024" << "100 %";
    // 1.4 of 3 MB free is 47 %, not the 33 % of the rounded texts.
    QTest::newRow("share from bytes, not from the texts")
        << fixed << 3 * MiB << 1468006LL << true << "3" << "1" << "47 %";
    // A capacity and free count of -1 leave all three figure cells empty, while the name, serial
    // and file system are still shown.
    QTest::newRow("failed query leaves the figures empty") << fixed << -1LL << -1LL << true << "" << "" << "";
    // A zero capacity gives no share to divide out, and the capacity and free texts stay empty as
    // well.
    QTest::newRow("capacity 0 has no share") << fixed << 0LL << 0LL << true << "" << "" << "";
    // 2^62 bytes is 2^42 MB and 2^61 is 2^41; free times 100 does not fit in a signed 64-bit
    // integer, yet the share must come out as 50 %.
    QTest::newRow("free x 100 beyond 64 bits")
        << fixed << (1LL << 62) << (1LL << 61) << true << "4398046511104" << "2199023255552" << "50 %";
}

void TestDriveSurvey::measuredTexts()
{
    QFETCH(int, type);
    QFETCH(qint64, capacity);
    QFETCH(qint64, free);
    QFETCH(bool, Mbytes);
    QFETCH(QString, capacityText);
    QFETCH(QString, freeText);
    QFETCH(QString, percentText);

    FakeDrivePlatform platform;
    platform.setDrive(QLatin1Char('E'),
                      {type, DiskSpace{capacity, free, {}, std::nullopt}, VolumeData{"Daten", 0x012C000A, "ntfs"}});
    const SurveyTable table = FillDriveGrid(platform, options(false, Mbytes)).table;
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.cell(1, SurveyTable::Letter), QStringLiteral("E:"));
    QCOMPARE(table.cell(1, SurveyTable::Name), QStringLiteral("Daten"));
    QCOMPARE(table.cell(1, SurveyTable::Capacity), capacityText);
    QCOMPARE(table.cell(1, SurveyTable::Free), freeText);
    QCOMPARE(table.cell(1, SurveyTable::FreePercent), percentText);
    // The 32-bit serial number is expected as two groups of four upper-case hex digits joined by a
    // hyphen, upper half first.
    QCOMPARE(table.cell(1, SurveyTable::Serial), QStringLiteral("012C-000A"));
    QCOMPARE(table.cell(1, SurveyTable::FileSystem), QStringLiteral("ntfs"));
}

void TestDriveSurvey::unmeasuredDrivesAreNamed()
{
    FakeDrivePlatform platform;
    platform.setMeasured(QLatin1Char('C'), DriveType::Fixed, 100 * GiB, 25 * GiB);
    // A failed measurement can carry its own reason text, which the message then quotes.
    const QString hung = QStringLiteral("„/srv/daten“ hat nicht innerhalb von 3 Sekunden geantwortet");
    platform.setDrive(QLatin1Char('D'), {DriveType::Fixed, DiskSpace{-1, -1, hung, std::nullopt}, VolumeData{}});
    // The CD-ROM drive gets no message because its row is never measured.
    platform.setDrive(QLatin1Char('E'), {DriveType::CdRom, DiskSpace{}, VolumeData{}});
    platform.setDrive(QLatin1Char('F'), {DriveType::Remote, DiskSpace{}, VolumeData{}});

    const SurveyResult all = FillDriveGrid(platform, options(false));
    // D's message quotes its own reason and adds a full stop; F, a network drive whose DiskSpace
    // gives no reason, gets the generic reason instead.
    QCOMPARE(all.unmeasured, (QStringList{QStringLiteral("Laufwerk D: wurde nicht gemessen: ") + hung + QLatin1Char('.'),
                                          QStringLiteral("Laufwerk F: wurde nicht gemessen: die Abfrage ist fehlgeschlagen.")}));
    // Row 2 is D, whose failed query leaves Capacity empty.
    QCOMPARE(all.table.cell(2, SurveyTable::Capacity), QString());
    // Only what the survey lists and measures counts.
    QCOMPARE(FillDriveGrid(platform, options(true)).unmeasured,
             QStringList{QStringLiteral("Laufwerk D: wurde nicht gemessen: ") + hung + QLatin1Char('.')});
    // Once D measures, the same platform yields an empty list, so each call reports only what it
    // found then.
    platform.setMeasured(QLatin1Char('D'), DriveType::Fixed, 100 * GiB, 25 * GiB);
    QCOMPARE(FillDriveGrid(platform, options(true)).unmeasured, QStringList());
}

void TestDriveSurvey::layoutFollowsRowCount_data()
{
    QTest::addColumn<QString>("drives");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("gridHeight");
    QTest::addColumn<int>("windowHeight");

    // Each row adds 20 to the grid height, and the window is 65 taller than the grid: one header
    // row gives 20 and 85, four rows give 80 and 145.
    QTest::newRow("no listed drive") << "" << 1 << 20 << 85;
    QTest::newRow("three drives") << "C=3 D=3 G=3" << 4 << 80 << 145;
}

void TestDriveSurvey::layoutFollowsRowCount()
{
    QFETCH(QString, drives);
    QFETCH(int, rowCount);
    QFETCH(int, gridHeight);
    QFETCH(int, windowHeight);

    FakeDrivePlatform platform;
    addDrives(platform, drives);
    const SurveyResult result = FillDriveGrid(platform, options(true));
    QCOMPARE(result.table.rowCount(), rowCount);
    // The width does not follow the rows: the grid is 570, 20 more than the 550 the columns add
    // to, and the window 10 wider still.
    QCOMPARE(result.layout.gridWidth, 570);
    QCOMPARE(result.layout.windowWidth, 580);
    QCOMPARE(result.layout.gridHeight, gridHeight);
    QCOMPARE(result.layout.windowHeight, windowHeight);
}

void TestDriveSurvey::captionNamesTheMachine()
{
    FakeDrivePlatform platform;
    QCOMPARE(FillDriveGrid(platform, options(true)).caption,
             tools::ComputerNameText() + QStringLiteral(": Übersicht der Laufwerke"));
    // A machine name holding %1 must pass through unchanged.
    QCOMPARE(surveyCaption(QStringLiteral("SRV-%1")), QStringLiteral("SRV-%1: Übersicht der Laufwerke"));
}

void TestDriveSurvey::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("percent");

    // wholeNumberText rounds half away from zero and gives an empty text for 0; percentText is
    // that text followed by " %", so 0.4 gives just " %".
    QTest::newRow("1536.4") << 1536.4 << "1536" << "1536 %";
    QTest::newRow("0.4 is empty") << 0.4 << "" << " %";
    QTest::newRow("0.5 rounds up") << 0.5 << "1" << "1 %";
    QTest::newRow("2.5 rounds up") << 2.5 << "3" << "3 %";
    QTest::newRow("-0.5 rounds away from zero") << -0.5 << "-1" << "-1 %";
    QTest::newRow("42.5") << 42.5 << "43" << "43 %";
    QTest::newRow("100") << 100.0 << "100" << "100 %";
    // Large values are written without grouping, so 1234567 stays one run of digits.
    QTest::newRow("no thousands separator") << 1234567.0 << "1234567" << "1234567 %";
}

void TestDriveSurvey::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, whole);
    QFETCH(QString, percent);
    QCOMPARE(wholeNumberText(value), whole);
    QCOMPARE(percentText(value), percent);
}

// Builds main with a QCoreApplication, so no display is needed to run these slots.
QTEST_GUILESS_MAIN(TestDriveSurvey)
#include "tst_drivesurvey.moc"
