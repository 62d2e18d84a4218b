/*
 * Builds the drive survey. FillDriveGrid refreshes the platform once and walks the letters C to Z.
 * It lists each drive whose type has a column text, or only fixed disks when lokal is set, and
 * adds volume data and sizes for fixed and network drives. Drives whose space query failed are
 * listed without figures and reported as German lines in unmeasured. The pixel layout follows from
 * the final row count, and the caption from the machine name.
 */
#include "drivesurvey.h"

#include "tools.h"

#include <cmath>
#include <limits>

namespace {

constexpr int rowHeight = 20;
constexpr int gridFrameWidth = 20;
constexpr int windowFrameWidth = 30;
constexpr int windowExtraHeight = 65;

bool isMeasured(int driveType)
{
    return driveType == DriveType::Fixed || driveType == DriveType::Remote;
}

// free x 100 / capacity, the product formed as a 64-bit integer while it fits.
double freePercent(const DiskSpace &space)
{
    // Below this bound free * 100 cannot overflow qint64; above it the division comes first,
    // giving up a little precision for range.
    if (space.free <= std::numeric_limits<qint64>::max() / 100)
        return double(space.free * 100) / double(space.capacity);
    return double(space.free) / double(space.capacity) * 100.0;
}

// Fills the row of a measured drive; gives the space query's answer.
DiskSpace fillMeasuredRow(SurveyTable &table, int row, QChar letter, DrivePlatform &platform,
                          const SurveyOptions &options)
{
    const VolumeInfo volume = tools::VolumeInfoText(letter, platform).value_or(VolumeInfo{});
    const DiskSpace space = platform.diskSpace(letter);

    table.setCell(row, SurveyTable::Name, volume.label);
    table.setCell(row, SurveyTable::Serial, volume.serial);
    table.setCell(row, SurveyTable::FileSystem, volume.fileSystem);
    // A failed query has no figures to show.
    if (space.failed())
        return space;
    // Sizes are bytes / 1024 for KB and / 1024 again for MB: 1073741824 bytes show as 1024 with
    // Mbytes and as 1048576 without.
    const double unit = options.Mbytes ? 1024.0 : 1.0;
    table.setCell(row, SurveyTable::Capacity, wholeNumberText(double(space.capacity) / 1024.0 / unit));
    table.setCell(row, SurveyTable::Free, wholeNumberText(double(space.free) / 1024.0 / unit));
    // A zero capacity would divide by zero, so the percent cell then stays unset.
    if (space.capacity > 0)
        table.setCell(row, SurveyTable::FreePercent, percentText(freePercent(space)));
    table.setFiles(row, space.files);
    return space;
}

QString unmeasuredText(QChar letter, const DiskSpace &space)
{
    const QString reason = space.failure.isEmpty() ? QStringLiteral("die Abfrage ist fehlgeschlagen") : space.failure;
    return QStringLiteral("Laufwerk %1: wurde nicht gemessen: %2.").arg(QString(letter), reason);
}

} // namespace

SurveyLayout SurveyLayout::forRowCount(int rowCount)
{
    SurveyLayout layout;
    layout.gridWidth = SurveyTable::totalColumnWidth + gridFrameWidth;
    layout.windowWidth = SurveyTable::totalColumnWidth + windowFrameWidth;
    // Example: 3 rows give a grid 60 pixels high and a window 125 pixels high.
    layout.gridHeight = rowHeight * rowCount;
    layout.windowHeight = layout.gridHeight + windowExtraHeight;
    return layout;
}

SurveyResult FillDriveGrid(DrivePlatform &platform, const SurveyOptions &options)
{
    // Refresh comes first because driveType, diskSpace and volumeData answer from the latest look.
    platform.refresh();
    SurveyResult result;
    SurveyTable &table = result.table;
    for (char letterCode = 'C'; letterCode <= 'Z'; ++letterCode) {
        const QChar letter = QLatin1Char(letterCode);
        const int type = platform.driveType(letter);
        const QString kindText = DriveKindText(type);
        if (kindText.isEmpty())
            continue;
        if (options.lokal && type != DriveType::Fixed)
            continue;
        const int row = table.addRow();
        table.setCell(row, SurveyTable::Letter, letter + QLatin1Char(':'));
        table.setCell(row, SurveyTable::Type, kindText);
        // Removable, CD-ROM and RAM-disk drives keep only their letter and type cells.
        if (!isMeasured(type))
            continue;
        const DiskSpace space = fillMeasuredRow(table, row, letter, platform, options);
        // Only measured drives reach here, so unmeasured never names a drive that was not queried.
        if (space.failed())
            result.unmeasured.append(unmeasuredText(letter, space));
    }
    result.layout = SurveyLayout::forRowCount(table.rowCount());
    result.caption = surveyCaption(tools::ComputerNameText());
    return result;
}

QString DriveKindText(int driveType)
{
    switch (driveType) {
    case DriveType::Removable:
        return QStringLiteral("Wechseldatenträger");
    case DriveType::Fixed:
        return QStringLiteral("lokale Festplatte");
    case DriveType::Remote:
        return QStringLiteral("Netzwerklaufwerk");
    case DriveType::CdRom:
        return QStringLiteral("CD-Rom");
    case DriveType::RamDisk:
        return QStringLiteral("RAM-Disk");
    default:
        return {};
    }
}

QString wholeNumberText(double value)
{
    const double rounded = std::round(value);
    // A size under half a unit therefore leaves its cell blank rather than showing 0.
    if (rounded == 0.0)
        return {};
    return QString::number(qint64(rounded));
}

QString percentText(double percent)
{
    return wholeNumberText(percent) + QStringLiteral(" %");
}

QString surveyCaption(const QString &computerName)
{
    return QStringLiteral("%1: Übersicht der Laufwerke").arg(computerName);
}
