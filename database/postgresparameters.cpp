/*
 * Turns a QVariantList into the parallel arrays that libpq's parameterised calls take: texts,
 * value pointers, lengths and formats. It also rewrites '?' placeholders into numbered ones.
 */
#include "postgresparameters.h"

#include "sqldialect.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

PostgresParameters::PostgresParameters(const QVariantList &values)
{
    m_texts.reserve(std::size_t(values.size()));
    for (const QVariant &value : values) {
        // Format 1 (binary) for a byte array, whose bytes go as they are; text (0) for every other
        // value.
        m_formats.push_back(value.typeId() == QMetaType::QByteArray ? 1 : 0);
        m_texts.push_back(text(value));
    }
    // The texts stay where they are from here on.
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        // A null QVariant passes a null pointer, which libpq sends as SQL NULL.
        m_values.push_back(values.at(qsizetype(i)).isNull() ? nullptr : m_texts[i].constData());
        m_lengths.push_back(int(m_texts[i].size()));
    }
}

QByteArray PostgresParameters::text(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        // ISODateWithMs keeps the milliseconds.
        return value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
    case QMetaType::QByteArray:
        return value.toByteArray();
    default:
        return value.toString().toUtf8();
    }
}

QByteArray PostgresParameters::numbered(const QByteArray &sql)
{
    int number = 0;
    // Numbers the placeholders in order: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    const auto numberPlaceholder = [&number](const QString &text, qsizetype i, QString &result) -> qsizetype {
        if (text.at(i) != QLatin1Char('?'))
            return 0;
        result += QLatin1Char('$') + QString::number(++number);
        return 1;
    };
    return SqlDialect::rewriteOutsideQuotes(QString::fromUtf8(sql), numberPlaceholder).toUtf8();
}
