#pragma once

#include "fleetdigest.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The morning report as plain text for the mail's text/plain part: readable in any mail program, in a
// proportional font too (no table to align), most urgent first.
namespace morningtext {

QString write(const FleetDigest &digest, const QLocale &locale, const QDateTime &made);

} // namespace morningtext
