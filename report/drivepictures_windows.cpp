#include "drivepictures.h"

#include "picturemain.h"

namespace drivepictures {

// On Windows the report links the painting itself: the folder that an administrator copies holds Qt Gui anyway.
std::optional<Picture> paint(const DriveDays &days, const Forecast &forecast, const QDate &referenceDay)
{
    Picture picture;
    plattwart_paint_drive(days, forecast, referenceDay, picture);
    return picture;
}

} // namespace drivepictures
