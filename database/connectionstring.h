#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// An ADO-style connection string: key=value pairs separated by ';', keys compared in normalizedKey form,
// blanks around keys and values dropped; a value in double or single quotes may contain ';' (a doubled quote
// inside stands for the quote itself).
class ConnectionString
{
public:
    // Throws DatabaseError (German text) for unbalanced quotes, text after a closing quote, or a part
    // that is not of the form key=value. The error never repeats the text, which may hold a password.
    static ConnectionString parse(const QString &text);

    bool contains(const QString &key) const;
    // The value of key (case-insensitive), empty when absent; of a key given twice, the last one counts.
    QString value(const QString &key) const;
    QString provider() const { return value(QStringLiteral("Provider")); }
    const QList<std::pair<QString, QString>> &pairs() const { return m_pairs; }

    // Replaces the value of key, or appends the pair when key is absent.
    void setValue(const QString &key, const QString &value);
    // The pairs as text again; values that need it are put in double quotes.
    QString toString() const;

    // message with every password value of this string replaced by "***".
    QString hideSecrets(const QString &message) const;

    // The text with every password value replaced, fit for messages. Works on broken strings too.
    static QString redacted(const QString &text);
    // Password, Pwd (and SSL Password), in any spelling that normalizedKey allows: keys whose values
    // never appear in a message.
    static bool isSecretKey(const QString &key);
    static bool sameKey(const QString &a, const QString &b);
    // The one form in which keys compare, here and where they are translated for an engine: case-folded,
    // without blanks and underscores ("User ID", "userid" and "User_Id" are one key).
    static QString normalizedKey(const QString &key);

private:
    QList<std::pair<QString, QString>> m_pairs;
};
