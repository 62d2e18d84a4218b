#pragma once

#include "megabytes.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

// The day grid's display texts of a drive's values, so that every view of the records shows them alike.
// An empty optional (NULL in the database) or an invalid date or time gives an empty text.
namespace daytext {

// DD.MM.YYYY.
QString date(const QDate &date);
// hh:mm.
QString time(const QTime &time);
// '1.000.000 MB' in the German locale.
QString megabytes(const Megabytes &megabytes, const QLocale &locale);
// As a person reads a size: '999.999 MB' up to six digits of MB, above them GB, TB or PB (1024 MB to the GB,
// as the recorder counts) with three significant digits, '1,23 TB'; negative sizes with their sign. The day
// grid keeps its MB.
QString size(const Megabytes &megabytes, const QLocale &locale);
// '42,50 %' in the German locale.
QString percent(const std::optional<double> &percent, const QLocale &locale);
// A count of days, '1.234' in the German locale.
QString days(const std::optional<int> &days, const QLocale &locale);

} // namespace daytext
