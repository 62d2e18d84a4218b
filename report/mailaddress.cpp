#include "mailaddress.h"

#include "mailheader.h"
#include "printabletext.h"
#include "usageerror.h"

#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

// RFC 5322's line limit, and RFC 5321's limits of a path's parts in octets.
constexpr int lineLength = 998;
constexpr int localPartLength = 64;
constexpr int addressLength = 254;
// The longest start of a header line an address stands in: "From: ", or " " before a further recipient and
// "," after it.
constexpr int headerLineExtra = 7;

// The local part before the '@': RFC 5322's dot-atom, or a quoted string of printable ASCII with quoted-pairs.
const QRegularExpression &localPartPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "|\"(?:[\\x20\\x21\\x23-\\x5B\\x5D-\\x7E]|\\\\[\\x20-\\x7E])*\")$"));
    return pattern;
}

// A domain name in A-labels (IDNA's ASCII form), at most 63 octets a label.
const QRegularExpression &domainPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return pattern;
}

// The address with its domain in A-labels ("admin@xn--bcher-kva.example" for "admin@bücher.example"); empty
// for anything that is no address or exceeds RFC 5321's limits.
QString asciiAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return {};
    const QString localPart = address.left(at);
    const QString domain = QString::fromLatin1(QUrl::toAce(address.mid(at + 1)));
    const QString ascii = localPart + QLatin1Char('@') + domain;
    if (!localPartPattern().match(localPart).hasMatch() || !domainPattern().match(domain).hasMatch()
        || localPart.size() > localPartLength || ascii.size() > addressLength)
        return {};
    return ascii;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

// A name that needs no quotes: letters, digits, blanks and the atext signs of RFC 5322.
bool isAtomText(const QString &name)
{
    static const QRegularExpression atoms(QStringLiteral("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~ -]+$"));
    return atoms.match(name).hasMatch();
}

// The name as it was meant: a quoted string's quoted-pairs undone. Nothing for a quote or backslash outside
// a quoted string, or a quoted string that ends early.
std::optional<QString> unquotedName(const QString &name)
{
    if (!(name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))) {
        if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\\')))
            return std::nullopt;
        return name;
    }
    QString plain;
    for (qsizetype i = 1; i < name.size() - 1; ++i) {
        if (name[i] == QLatin1Char('"'))
            return std::nullopt;
        if (name[i] == QLatin1Char('\\') && ++i == name.size() - 1)
            return std::nullopt;
        plain += name[i];
    }
    return plain;
}

QString quotedPairs(QString text)
{
    return text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
}

} // namespace

MailAddress::MailAddress(QString name, QString address)
    : m_name(std::move(name)), m_address(std::move(address))
{
}

MailAddress MailAddress::parse(const QString &text)
{
    if (text.size() > lineLength) {
        throw UsageError(QStringLiteral("Die Mail-Adresse „%1…“ ist länger als die %2 Zeichen, die eine Zeile einer "
                                        "Mail höchstens hat.")
                             .arg(printabletext::of(text.left(40)))
                             .arg(lineLength));
    }
    static const QRegularExpression named(QStringLiteral("^\\s*(.*?)\\s*<([^<>]*)>\\s*$"));
    std::optional<QString> name = QString();
    QString address = text.trimmed();
    if (const QRegularExpressionMatch match = named.match(text); match.hasMatch()) {
        name = unquotedName(match.captured(1));
        address = match.captured(2);
    }
    const QString ascii = asciiAddress(address);
    const MailAddress parsed(name.value_or(QString()), ascii);
    if (ascii.isEmpty() || hasControlCharacter(text) || !name || !parsed.fitsHeaderLines())
        throw UsageError(QStringLiteral("„%1“ ist keine Mail-Adresse wie admin@example.org oder "
                                        "„Name <admin@example.org>“.").arg(printabletext::of(text)));
    return parsed;
}

MailAddress MailAddress::ofService(const QString &host)
{
    const QString address = asciiAddress(QStringLiteral("plattwart@") + host);
    return MailAddress(QStringLiteral("Plattwart"), address.isEmpty() ? QStringLiteral("plattwart@localhost") : address);
}

QByteArray MailAddress::headerText() const
{
    const QByteArray address = m_address.toLatin1();
    if (m_name.isEmpty())
        return address;
    // Printable ASCII with a comma or the like goes in quotes; anything else as encoded words.
    QByteArray name = mailheader::encodedText(m_name);
    if (!isAtomText(m_name) && !name.startsWith("=?"))
        name = '"' + quotedPairs(m_name).toLatin1() + '"';
    return name + " <" + address + '>';
}

bool MailAddress::fitsHeaderLines() const
{
    for (const QByteArray &line : headerText().split('\n')) {
        if (line.size() + headerLineExtra > lineLength)
            return false;
    }
    return true;
}
