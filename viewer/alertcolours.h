#pragma once

#include "thresholds.h"

#include <QColor>
#include <QVariant>

// The backgrounds that mark a drive, alike in the day grid and in the window "Übersicht": red for
// critical, amber for a warning, grey for a stale drive.
namespace alertcolours {

const QColor &critical();
const QColor &warning();
const QColor &stale();

// The background of a drive of that status; none for OK.
QVariant ofStatus(Thresholds::Status status);
// The background of a free share at that level; none for Normal.
QVariant ofSpaceLevel(Thresholds::SpaceLevel level);

} // namespace alertcolours
