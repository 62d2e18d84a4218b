#pragma once

#include <QString>

// Nodes of a test's own in its temporary folder, for what must never be replaced by a file.
namespace filenodes {

// A character device with the numbers of /dev/null, so that even a replaced one would do no harm; root only.
bool makeDevice(const QString &path);
bool makeFifo(const QString &path);

// Type and device numbers of what lies at path, links not followed: equal before and after means untouched.
QString description(const QString &path);

} // namespace filenodes
