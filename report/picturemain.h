#pragma once

#include "drivepictures.h"

// Entries of the picture module: the application that can paint them, and one drive's picture painted into
// picture.
extern "C" Q_DECL_EXPORT QCoreApplication *plattwart_picture_application(int &argc, char **argv);
extern "C" Q_DECL_EXPORT void plattwart_paint_drive(const DriveDays &days, const Forecast &forecast,
                                                    const QDate &referenceDay, drivepictures::Picture &picture);
