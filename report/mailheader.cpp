#include "mailheader.h"

#include <QLocale>
#include <QUuid>

namespace mailheader {

namespace {

// 36 bytes give 48 characters of base64, so "Subject: " and one encoded word stay within 78 characters.
constexpr int wordBytes = 36;

bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    }
    // A text that looks like an encoded word would be decoded by the reader.
    return !text.contains(QLatin1String("=?"));
}

QByteArray encodedWord(const QByteArray &utf8)
{
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

} // namespace

QByteArray encodedText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // Whole characters only: a word never ends inside a UTF-8 sequence or a surrogate pair.
    QByteArray out;
    QByteArray word;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length;
        if (word.size() + character.size() > wordBytes) {
            out += encodedWord(word) + "\n ";
            word.clear();
        }
        word += character;
    }
    return out + encodedWord(word);
}

QByteArray dateText(const QDateTime &time)
{
    const int offsetMinutes = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    const QString zone = QStringLiteral("%1%2%3").arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                             .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QByteArray messageId(const QString &host)
{
    QByteArray domain;
    for (const QChar c : host) {
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-')
            domain += char(c.unicode());
    }
    if (domain.isEmpty())
        domain = "localhost";
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain + '>';
}

} // namespace mailheader
