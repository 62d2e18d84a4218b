#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

// What differs between the engines in the SQL text and in the values: date literals, bound dates and
// times, and the Datum / Zeit values read back.
class SqlDialect
{
public:
    enum class Engine { None, SQLite, PostgreSQL };

    // The query text for engine: #MM/DD/YYYY# literals outside quotes become the engine's date literal.
    // Throws DatabaseError for a literal that names no valid day.
    static QString engineSql(const QString &text, Engine engine);

    // Copies text and offers rewrite each position outside '…' and "…" quotes: rewrite appends what stands
    // for the text at that position to result and returns how many characters it took, or 0 to let the
    // character stand. The one scanner for every rewrite of query text.
    using Rewrite = std::function<qsizetype(const QString &text, qsizetype position, QString &result)>;
    static QString rewriteOutsideQuotes(const QString &text, const Rewrite &rewrite);

    // Converts a value for binding: QDate becomes 'YYYY-MM-DD' text on SQLite (a date on PostgreSQL),
    // QTime becomes 'HH:MM:SS' text on both engines.
    static QVariant bindable(const QVariant &value, Engine engine);

    // A read Datum / Zeit value as a date or time, whether the engine gave text or its native type;
    // a null or unreadable value gives an invalid QDate / QTime.
    static QDate dateFromValue(const QVariant &value);
    static QTime timeFromValue(const QVariant &value);
};
