/*
 * Checks the mail encoders against fixed expectations. quotedprintable::encode handles body bytes,
 * mailheader::encodedText and dateText handle header fields, and MailAddress::parse with
 * headerText handles address lines. parse throws UsageError for addresses it refuses. A local
 * decoder reverses quoted-printable, so the long-line case is checked by round trip instead of
 * byte by byte.
 */
#include "mailaddress.h"
#include "mailheader.h"
#include "quotedprintable.h"
#include "usageerror.h"

#include <QtTest>

// The encodings of the morning mail: quoted-printable lines of at most 76 characters that decode to the
// text, and header texts in ASCII with encoded words where the text is not.
class TestMailEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotedPrintable_data();
    void quotedPrintable();
    void longLinesAreCut();
    void headerText_data();
    void headerText();
    void dateAndAddresses();
    void addressForms_data();
    void addressForms();
};

namespace {

// RFC 2045's decoding: soft breaks joined, =XX to its byte.
QByteArray decoded(const QByteArray &encoded)
{
    // The decoder expects "\n" line ends, as the encoder writes them. An escape whose hex does not
    // parse becomes byte 0, because toInt returns 0 on failure.
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '=' && i + 1 < encoded.size() && encoded[i + 1] == '\n') {
            ++i;
        } else if (encoded[i] == '=') {
            // For example, "=C3" becomes byte 0xC3, and i then skips the two hex digits.
            out += char(encoded.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

} // namespace

void TestMailEncoding::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("ASCII stays") << QByteArray("Laufwerk C: 3.300 MB\n") << QByteArray("Laufwerk C: 3.300 MB\n");
    // "ü" is the two UTF-8 bytes C3 BC, each escaped. A literal "=" must become =3D so that it
    // cannot start an escape.
    QTest::newRow("UTF-8 and '='") << QByteArray("Süd = voll\n") << QByteArray("S=C3=BCd =3D voll\n");
    // A blank at the end of a line would be lost on the way.
    QTest::newRow("trailing blank") << QByteArray("frei \nx\t\n") << QByteArray("frei=20\nx=09\n");
    // A relay must not see "." alone, nor an mbox reader "From " at the start of a line.
    QTest::newRow("dot and From") << QByteArray(".\nFrom pc\n") << QByteArray("=2E\n=46rom pc\n");
    // CRLF input comes out with "\n" line ends, so the encoder does not double the CR.
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
}

void TestMailEncoding::quotedPrintable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(quotedprintable::encode(text), encoded);
}

void TestMailEncoding::longLinesAreCut()
{
    // Each "Rückgang " is 10 bytes, and 14 characters once the "ü" is encoded. That makes a
    // 560-character line, followed by a 200-character one, and both must be broken.
    const QByteArray text = QString(QStringLiteral("Rückgang ")).repeated(40).toUtf8() + "\n" + QByteArray(200, 'x') + "\n";
    const QByteArray encoded = quotedprintable::encode(text);
    for (const QByteArray &line : encoded.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData());
    // A break that split an "=XX" escape would decode wrongly, so the round trip also checks where
    // the breaks fall.
    QCOMPARE(decoded(encoded), text);
}

void TestMailEncoding::headerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("ASCII") << "Plattwart" << QByteArray("Plattwart");
    // Non-ASCII text becomes a base64 encoded word in UTF-8.
    QTest::newRow("umlaut") << "Prüfer" << QByteArray("=?UTF-8?B?UHLDvGZlcg==?=");
    // Looks like an encoded word, so it is one.
    QTest::newRow("encoded-word look-alike") << "=?x?" << QByteArray("=?UTF-8?B?PT94Pw==?=");
    // 36 bytes a word; the three-byte dash is never cut.
    QTest::newRow("folded") << QString(QStringLiteral("a")).repeated(35) + QStringLiteral("–b")
                            << QByteArray("=?UTF-8?B?") + QByteArray(35, 'a').toBase64() + "?=\n =?UTF-8?B?"
                                   + QStringLiteral("–b").toUtf8().toBase64() + "?=";
}

void TestMailEncoding::headerText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(mailheader::encodedText(text), expected);
}

void TestMailEncoding::dateAndAddresses()
{
    // QTimeZone(3600) is a fixed offset of one hour, which dateText writes as "+0100".
    const QDateTime time(QDate(2026, 12, 17), QTime(7, 15, 3), QTimeZone(3600));
    QCOMPARE(mailheader::dateText(time), QByteArray("Thu, 17 Dec 2026 07:15:03 +0100"));
    // A name with a non-ASCII character becomes an encoded word. The next case shows that a plain
    // ASCII name containing a comma is quoted instead.
    QCOMPARE(MailAddress::parse(QStringLiteral("\"Müller, Jo\" <jo@example.org>")).headerText(),
             QByteArray("=?UTF-8?B?TcO8bGxlciwgSm8=?= <jo@example.org>"));
    QCOMPARE(MailAddress::parse(QStringLiteral("Ops, Nacht <ops@example.org>")).headerText(),
             QByteArray("\"Ops, Nacht\" <ops@example.org>"));
}

void TestMailEncoding::addressForms_data()
{
    QTest::addColumn<QString>("text");
    // An empty expected header means parse must throw UsageError.
    QTest::addColumn<QByteArray>("header");     // empty: refused
    const QString local64 = QString(64, QLatin1Char('a'));
    const QString label63 = QString(63, QLatin1Char('b'));
    QTest::newRow("quoted-pair in the name") << QStringLiteral("\"Jo \\\"der Admin\\\"\" <jo@example.org>")
                                             << QByteArray("\"Jo \\\"der Admin\\\"\" <jo@example.org>");
    QTest::newRow("backslash in the name") << QStringLiteral("\"a\\\\b\" <jo@example.org>")
                                           << QByteArray("\"a\\\\b\" <jo@example.org>");
    QTest::newRow("quoted local part") << QStringLiteral("\"jo doe\\\"x\"@example.org")
                                       << QByteArray("\"jo doe\\\"x\"@example.org");
    QTest::newRow("internationalized domain") << QStringLiteral("Admin <admin@bücher.example>")
                                              << QByteArray("Admin <admin@xn--bcher-kva.example>");
    QTest::newRow("its ASCII form") << QStringLiteral("admin@xn--bcher-kva.example")
                                    << QByteArray("admin@xn--bcher-kva.example");
    // 64 octets before the "@" is the limit. The next row, with 65, is refused.
    QTest::newRow("64 octets before the @") << local64 + QStringLiteral("@example.org")
                                            << (local64 + QStringLiteral("@example.org")).toLatin1();
    QTest::newRow("65 octets before the @") << local64 + QStringLiteral("a@example.org") << QByteArray();
    // A domain label may have 63 octets. The 64-octet label in the next row is refused.
    QTest::newRow("label of 63 octets") << QStringLiteral("a@") + label63 + QStringLiteral(".org")
                                        << (QStringLiteral("a@") + label63 + QStringLiteral(".org")).toLatin1();
    QTest::newRow("label of 64 octets") << QStringLiteral("a@b") + label63 + QStringLiteral(".org") << QByteArray();
    // Four 63-octet labels joined by dots plus "a@" give 2 + 252 + 3 = 257 octets, over the 254
    // allowed.
    QTest::newRow("address over 254 octets")
        << QStringLiteral("a@") + QStringList(4, label63).join(QLatin1Char('.')) << QByteArray();
    QTest::newRow("2004 characters") << QString(1983, QLatin1Char('n')) + QStringLiteral(" <admin@example.org>")
                                     << QByteArray();
    QTest::newRow("name line over 998 characters")
        << QString(980, QLatin1Char('n')) + QStringLiteral(", x <admin@example.org>") << QByteArray();
    QTest::newRow("quote left open") << QStringLiteral("\"Jo \\\" <jo@example.org>") << QByteArray();
    QTest::newRow("unquoted quote") << QStringLiteral("Jo \"x <jo@example.org>") << QByteArray();
    // A non-ASCII local part is refused, while a non-ASCII domain is converted to its "xn--" form.
    QTest::newRow("umlaut before the @") << QStringLiteral("jörg@example.org") << QByteArray();
    QTest::newRow("bad domain") << QStringLiteral("admin@-example.org") << QByteArray();
}

void TestMailEncoding::addressForms()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, header);
    if (header.isEmpty()) {
        // The refused rows stop here, because there is no header text to compare.
        QVERIFY_THROWS_EXCEPTION(UsageError, MailAddress::parse(text));
        return;
    }
    QCOMPARE(MailAddress::parse(text).headerText(), header);
}

QTEST_GUILESS_MAIN(TestMailEncoding)
#include "tst_mailencoding.moc"
