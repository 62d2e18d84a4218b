/*
 * Reads a volume serial out of an ID text by trying three anchored patterns in turn.
 */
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
    static const QRegularExpression dosSerial(QStringLiteral("\\A([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})\\z"));
    static const QRegularExpression serial64(QStringLiteral("\\A[0-9A-Fa-f]{16}\\z"));
    static const QRegularExpression uuid(
        QStringLiteral("\\A([0-9A-Fa-f]{8})-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{4}-?[0-9A-Fa-f]{12}\\z"));

    if (const auto match = dosSerial.match(id); match.hasMatch())
        return hexValue(match.captured(1) + match.captured(2));
    if (serial64.match(id).hasMatch())
        return hexValue(id.right(8));
    if (const auto match = uuid.match(id); match.hasMatch())
        return hexValue(match.captured(1));
    return std::nullopt;
}
