#pragma once

#include <QList>
#include <QString>
#include <utility>

// An ADO-style connection string: key=value pairs separated by ';', keys case-insensitive,
// values optionally in double or single quotes (which may then contain ';').
class ConnectionString
{
public:
    // Throws DatabaseError (German text) for unbalanced quotes.
    static ConnectionString parse(const QString &text);

    bool contains(const QString &key) const;
    // The value of key (case-insensitive), empty when absent.
    QString value(const QString &key) const;
    QString provider() const { return value(QStringLiteral("Provider")); }
    const QList<std::pair<QString, QString>> &pairs() const { return m_pairs; }

    // The text with every password value replaced, fit for messages.
    static QString redacted(const QString &text);

private:
    QList<std::pair<QString, QString>> m_pairs;
};
