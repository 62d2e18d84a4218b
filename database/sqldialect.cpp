/*
 * Rewrites query text and bound values for the engine in use. engineSql hands a callback to
 * rewriteOutsideQuotes, which walks the text once, copying quoted parts unchanged and letting the
 * callback replace #M/D/YYYY# literals. bindable converts dates and times on the way in, and the
 * two FromValue functions turn what an engine returns back into QDate and QTime.
 */
#include "sqldialect.h"

#include "isotext.h"
#include "plattwarterror.h"

#include <QDateTime>
#include <QRegularExpression>

QString SqlDialect::engineSql(const QString &text, Engine engine)
{
    if (engine == Engine::None)
        return text;
    // Captures month, day and year in that order, with one or two digits for month and day.
    static const QRegularExpression literal(QStringLiteral("#(\\d{1,2})/(\\d{1,2})/(\\d{4})#"));
    return rewriteOutsideQuotes(text, [engine](const QString &sql, qsizetype i, QString &result) -> qsizetype {
        if (sql.at(i) != QLatin1Char('#'))
            return 0;
        const QRegularExpressionMatch match =
            literal.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return 0;
        // #3/7/2024# gives 2024-03-07, while #2/30/2024# names no day and throws.
        const QDate day(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
        if (!day.isValid())
            throw DatabaseError(QStringLiteral("Das Datum %1 in der Abfrage gibt es nicht.").arg(match.captured()));
        const QString iso = QLatin1Char('\'') + day.toString(Qt::ISODate) + QLatin1Char('\'');
        // PostgreSQL gets DATE '2024-03-07'; SQLite gets the bare quoted text '2024-03-07', which
        // it stores and compares as text.
        result += engine == Engine::PostgreSQL ? QStringLiteral("DATE ") + iso : iso;
        // Returns the literal's full length, 10 for #3/7/2024#, so the scanner skips it.
        return match.capturedLength();
    });
}

QString SqlDialect::rewriteOutsideQuotes(const QString &text, const Rewrite &rewrite)
{
    QString result;
    result.reserve(text.size() + 16);
    QChar quote;    // the open quote, null outside quoted text
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A quote closes only on its own character, so an apostrophe inside "…" does not start a
        // single-quoted part; a doubled '' closes and reopens, leaving the state as it was.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (const qsizetype taken = rewrite(text, i, result); taken > 0) {
            // Together with the loop's ++i this moves past every character taken; continue skips
            // appending c, since the rewrite has already appended its replacement.
            i += taken - 1;
            continue;
        }
        result += c;
    }
    return result;
}

QVariant SqlDialect::bindable(const QVariant &value, Engine engine)
{
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // An invalid date binds as NULL rather than as an empty or malformed value.
        if (!date.isValid())
            return QVariant();
        return engine == Engine::SQLite ? QVariant(date.toString(Qt::ISODate)) : QVariant(date);
    }
    case QMetaType::QTime: {
        // A bound QTime would carry milliseconds, which TIME(0) rounds; the text keeps whole seconds.
        const QTime time = value.toTime();
        return time.isValid() ? QVariant(time.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    default:
        return value;
    }
}

QDate SqlDialect::dateFromValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        // Text, such as the '2024-03-07' SQLite returns, is parsed as ISO.
        return isotext::date(value.toString());
    }
}

QTime SqlDialect::timeFromValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QTime:
        return value.toTime();
    case QMetaType::QDateTime:
        return value.toDateTime().time();
    default:
        return isotext::time(value.toString());
    }
}
