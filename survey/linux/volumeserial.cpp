#include "volumeserial.h"

#include <QRegularExpression>

namespace {

quint32 hexValue(const QString &digits)
{
    return quint32(digits.toULong(nullptr, 16));
}

} // namespace

std::optional<quint32> serialFromVolumeId(const QString &id)
{
    static const QRegularExpression dosSerial(QStringLiteral("^([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})$"));
    static const QRegularExpression serial64(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    static const QRegularExpression uuid(
        QStringLiteral("^([0-9A-Fa-f]{8})-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{12}$"));

    if (const auto match = dosSerial.match(id); match.hasMatch())
        return hexValue(match.captured(1) + match.captured(2));
    if (serial64.match(id).hasMatch())
        return hexValue(id.right(8));
    if (const auto match = uuid.match(id); match.hasMatch())
        return hexValue(match.captured(1));
    return std::nullopt;
}
