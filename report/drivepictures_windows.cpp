#include "drivepictures.h"

#include "picturemain.h"

namespace drivepictures {

// On Windows the report links the painting itself: the folder that an administrator copies holds Qt Gui anyway.
std::unique_ptr<QCoreApplication> application(int &argc, char **argv)
{
    return std::unique_ptr<QCoreApplication>(plattwart_picture_application(argc, argv));
}

std::optional<Picture> paint(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay)
{
    Picture picture;
    plattwart_paint_drive(days, forecast, referenceDay, picture);
    return picture;
}

} // namespace drivepictures
