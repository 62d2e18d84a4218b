#pragma once

#include <QByteArray>
#include <QString>

// A mail address as given on the command line: "admin@example.org" or "Name <admin@example.org>", with
// the name in quotes where it holds a comma. Nothing else is accepted, so that no text from outside can add
// a header line or a further recipient.
class MailAddress
{
public:
    // Throws UsageError naming the text for anything but the two forms.
    static MailAddress parse(const QString &text);
    // "plattwart@HOST" for host names that make a domain, else "plattwart@localhost".
    static MailAddress ofService(const QString &host);

    const QString &address() const { return m_address; }
    // As it stands in From or To: the name (quoted or encoded where needed) and the address in brackets.
    QByteArray headerText() const;

private:
    MailAddress(QString name, QString address);

    QString m_name;
    QString m_address;
};
