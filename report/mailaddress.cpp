#include "mailaddress.h"

#include "mailheader.h"
#include "usageerror.h"

#include <QRegularExpression>

namespace {

// The dot-atom of RFC 5322 before the '@', a domain name after it.
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return pattern;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// The text with each control character as a blank, so that the message stays one line.
QString visible(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

// A name that needs no quotes: letters, digits, blanks and the atext signs of RFC 5322.
bool isAtomText(const QString &name)
{
    static const QRegularExpression atoms(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"));
    return atoms.match(name).hasMatch();
}

} // namespace

MailAddress::MailAddress(QString name, QString address)
    : m_name(std::move(name)), m_address(std::move(address))
{
}

MailAddress MailAddress::parse(const QString &text)
{
    static const QRegularExpression named(QStringLiteral("^\\s*(.*?)\\s*<([^<>]*)>\\s*$"));
    QString name;
    QString address = text.trimmed();
    if (const QRegularExpressionMatch match = named.match(text); match.hasMatch()) {
        name = match.captured(1);
        address = match.captured(2);
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
    }
    if (!addressPattern().match(address).hasMatch() || hasControlCharacter(text) || name.contains(QLatin1Char('"'))
        || name.contains(QLatin1Char('\\')))
        throw UsageError(QStringLiteral("„%1“ ist keine Mail-Adresse wie admin@example.org oder "
                                        "„Name <admin@example.org>“.").arg(visible(text)));
    return MailAddress(name, address);
}

MailAddress MailAddress::ofService(const QString &host)
{
    const QString address = QStringLiteral("plattwart@") + host;
    return MailAddress(QStringLiteral("Plattwart"),
                       addressPattern().match(address).hasMatch() ? address : QStringLiteral("plattwart@localhost"));
}

QByteArray MailAddress::headerText() const
{
    const QByteArray address = m_address.toLatin1();
    if (m_name.isEmpty())
        return address;
    // Printable ASCII with a comma or the like goes in quotes; anything else as encoded words.
    QByteArray name = mailheader::encodedText(m_name);
    if (!isAtomText(m_name) && !name.startsWith("=?"))
        name = '"' + name + '"';
    return name + " <" + address + '>';
}
