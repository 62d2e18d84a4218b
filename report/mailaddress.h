#pragma once

#include <QByteArray>
#include <QString>

// A mail address as given on the command line: "admin@example.org" or "Name <admin@example.org>", with
// the name in quotes where it holds a comma (and quoted-pairs such as \" inside them); the local part a
// dot-atom or a quoted string, the domain an internationalized one too ("admin@bücher.example", sent in its
// ASCII form). Nothing else is accepted, so that no text from outside can add a header line or a further
// recipient, nor anything longer than RFC 5321's paths and RFC 5322's lines allow.
class MailAddress
{
public:
    // Throws UsageError naming the text for anything but the two forms, or for a text over 998 characters.
    static MailAddress parse(const QString &text);
    // "plattwart@HOST" for host names that make a domain, else "plattwart@localhost".
    static MailAddress ofService(const QString &host);

    const QString &address() const { return m_address; }
    // As it stands in From or To: the name (quoted or encoded where needed) and the address in brackets.
    QByteArray headerText() const;

private:
    MailAddress(QString name, QString address);
    // Whether each line of headerText() stays within RFC 5322's 998 characters in From or To.
    bool fitsHeaderLines() const;

    QString m_name;
    QString m_address;
};
