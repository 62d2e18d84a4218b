#pragma once

#include "driveplatform.h"

#include <QString>

// Capacity and the free bytes available to the calling user of the file system at the path; both -1 when
// the query fails. May block as long as the file system does not answer.
DiskSpace measureDiskSpace(const QString &path);
