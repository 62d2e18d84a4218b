// The picture module's entry: the drive's chart as the report shows it.
#include "picturemain.h"

#include "drivechart.h"

void plattwart_paint_drive(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay,
                           drivepictures::Picture &picture)
{
    const DriveChart chart(days, forecast, referenceDay);
    picture = drivepictures::Picture{chart.hasData() ? chart.png() : QByteArray(), chart.topMb(), chart.firstDay()};
}
