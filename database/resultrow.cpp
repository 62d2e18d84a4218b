/*
 * Builds the shared readers of every ResultRow on the engine's own isNull and utf8, so a subclass
 * only supplies raw column access. The static helpers give subclasses one column bound check and
 * one way to turn text or doubles into whole numbers.
 */
#include "resultrow.h"

#include "isotext.h"
#include "plattwarterror.h"

#include <QByteArray>

#include <cmath>

QString ResultRow::text(int column) const
{
    return isNull(column) ? QString() : QString::fromUtf8(utf8(column));
}

QDate ResultRow::date(int column) const
{
    return isNull(column) ? QDate() : isotext::date(utf8(column));
}

QTime ResultRow::time(int column) const
{
    return isNull(column) ? QTime() : isotext::time(utf8(column));
}

void ResultRow::requireColumn(int column, int count)
{
    if (column < 0 || column >= count) {
        throw DatabaseError(
            QStringLiteral("Die Spalte %1 gibt es im Ergebnis der Abfrage nicht (es hat %2 Spalten).").arg(column).arg(count));
    }
}

// Surrounding blanks are trimmed before parsing, so " 42 " gives 42, while "4.5" or "abc" fail
// toLongLong and give an empty result.
std::optional<qint64> ResultRow::integerFromText(QByteArrayView utf8)
{
    bool ok = false;
    const qint64 number = utf8.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<qint64> ResultRow::roundedInteger(double number)
{
    // 9.2e18 stays below the largest qint64 (about 9.22e18), so qRound64 cannot overflow; NaN and
    // infinities give an empty result, and 2.5 rounds to 3.
    if (std::isfinite(number) && std::fabs(number) < 9.2e18)
        return qRound64(number);
    return std::nullopt;
}
