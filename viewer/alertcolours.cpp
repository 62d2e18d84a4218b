/*
 * Gives the shared background colours, each a function-local static made on the first call, and
 * maps a drive status or a free-space level to one of them wrapped in a QVariant.
 */
#include "alertcolours.h"

namespace alertcolours {

const QColor &critical()
{
    static const QColor red(0xFF, 0x8A, 0x80);
    return red;
}

const QColor &warning()
{
    static const QColor amber(0xFF, 0xD1, 0x80);
    return amber;
}

const QColor &stale()
{
    static const QColor grey(0xCF, 0xD8, 0xDC);
    return grey;
}

QVariant ofStatus(Thresholds::Status status)
{
    switch (status) {
    case Thresholds::Status::Critical:
        return critical();
    case Thresholds::Status::Warning:
        return warning();
    case Thresholds::Status::Stale:
        return stale();
    case Thresholds::Status::Ok:
        break;
    }
    // An invalid QVariant, as Ok gives, sets no background.
    return {};
}

QVariant ofSpaceLevel(Thresholds::SpaceLevel level)
{
    switch (level) {
    case Thresholds::SpaceLevel::Critical:
        return critical();
    case Thresholds::SpaceLevel::Warning:
        return warning();
    case Thresholds::SpaceLevel::Normal:
        break;
    }
    return {};
}

} // namespace alertcolours
