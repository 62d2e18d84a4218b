#pragma once

#include <QByteArray>
#include <QVariantList>

#include <vector>

// Bound values as libpq's parameters of one statement: text in the server's input forms (ISO dates and
// times), a byte array as binary, NULL as no value.
class PostgresParameters
{
public:
    explicit PostgresParameters(const QVariantList &values);

    int count() const { return int(m_values.size()); }
    const char *const *values() const { return m_values.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

    // sql with its '?' placeholders as PostgreSQL's $1, $2, …; quoted text stays as it is.
    static QByteArray numbered(const QByteArray &sql);

private:
    static QByteArray text(const QVariant &value);

    std::vector<QByteArray> m_texts;
    std::vector<const char *> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};
