#pragma once

#include "drivepictures.h"

// Entry of the picture module: paints one drive's picture into picture.
extern "C" Q_DECL_EXPORT void plattwart_paint_drive(const DriveDays &days, const Forecast &forecast,
                                                    const QDate &referenceDay, drivepictures::Picture &picture);
