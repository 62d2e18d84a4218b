/*
 * Supplies the INI test cases shared by both INI readers: raw file bytes paired with the expected
 * "Provider" value of section "DB". Two helpers encode text as UTF-16 with a byte order mark, and
 * withNuls keeps NUL bytes that a plain QByteArray from a literal would stop at. writeIni puts the
 * bytes on disk, and addValueRows fills a data-driven QtTest table. The rows cover line ends,
 * encodings, section and key matching, value trimming and quoting, and broken files.
 */
#include "inifixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace inifixtures {

// The expected text for "reader gives its default"; it differs from "", which the empty-value rows
// expect.
const QString noValue = QStringLiteral("<default>");

namespace {

// Writes each UTF-16 code unit low byte first after the FF FE mark. Characters beyond the BMP come
// out as two units, since iterating a QString yields its surrogates one by one.
QByteArray utf16LeWithBom(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Same as the little-endian form, but high byte first after the FE FF mark.
QByteArray utf16BeWithBom(const QString &text)
{
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

// The bytes of a literal that holds NUL bytes.
template <std::size_t size>
QByteArray withNuls(const char (&text)[size])
{
    // size counts the literal's terminating NUL, so size - 1 keeps inner NULs and drops only that
    // one, e.g. "ab\0c" has size 5 and gives 4 bytes.
    return QByteArray(text, size - 1);
}

} // namespace

QByteArray dbProvider(const QByteArray &valueText)
{
    return "[DB]\nProvider=" + valueText + "\n";
}

QString writeIni(const QTemporaryDir &dir, const QByteArray &contents)
{
    const QString path = dir.filePath(QStringLiteral("plattwart.ini"));
    QFile file(path);
    // A short write counts as failure too; qFatal ends the whole test program rather than only the
    // row.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void addValueRows()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expected");

    // Line ends
    QTest::newRow("LF") << QByteArray("[DB]\nProvider=abc\n") << "abc";
    QTest::newRow("CRLF") << QByteArray("[DB]\r\nProvider=abc\r\n") << "abc";
    QTest::newRow("lone CR") << QByteArray("[DB]\rProvider=abc\r") << "abc";
    // "x=1" stands before any section, so it is skipped, and the empty line inside section DB is
    // ignored.
    QTest::newRow("mixed, last line unterminated") << QByteArray("x=1\r[DB]\r\n\nProvider=abc") << "abc";
    // A lone CR ends a line, so "def" is a separate line without '=' and is not part of the value.
    QTest::newRow("CR ends the value") << QByteArray("[DB]\nProvider=abc\rdef\n") << "abc";

    // Encodings
    QTest::newRow("UTF-8 BOM skipped") << QByteArray("\xEF\xBB\xBF[DB]\nProvider=abc\n") << "abc";
    QTest::newRow("UTF-8 text") << dbProvider("Gr\xC3\xB6\xC3\x9F" "e") << "Größe";
    // Bytes that are not valid UTF-8 are decoded as single-byte text instead, giving the same
    // "Größe".
    QTest::newRow("8-bit text that is no UTF-8") << dbProvider("Gr\xF6\xDF" "e") << "Größe";
    QTest::newRow("Windows-1252, not Latin-1") << dbProvider("5 \x80 \x96 Gr\xF6\xDF" "e \x84x\x93 \x99")
                                               << "5 € – Größe „x“ ™";
    // The five bytes that Windows-1252 leaves unassigned come out as the C1 control characters of
    // the same number.
    QTest::newRow("Windows-1252 unassigned bytes") << dbProvider("\xE4\x81\x8D\x8F\x90\x9D")
                                                   << "ä\u0081\u008D\u008F\u0090\u009D";
    QTest::newRow("UTF-16 LE with BOM") << utf16LeWithBom(QStringLiteral("[DB]\r\nProvider=Größe\r\n"))
                                         << "Größe";
    QTest::newRow("UTF-16 BE with BOM") << utf16BeWithBom(QStringLiteral("[DB]\r\nProvider=Größe € \U0001F600\r\n"))
                                         << "Größe € \U0001F600";
    // A NUL code unit ends the line, so "c" after it is lost.
    QTest::newRow("UTF-16 BE, NUL ends the line") << utf16BeWithBom(QStringLiteral("[DB]\nProvider=ab")) + QByteArray("\0\0\0c", 4)
                                                   << "ab";
    // A trailing byte that cannot complete a UTF-16 code unit is dropped.
    QTest::newRow("UTF-16 LE, odd last byte") << utf16LeWithBom(QStringLiteral("[DB]\nProvider=abc")) + 'x'
                                               << "abc";

    // Sections
    QTest::newRow("section name without regard to case") << QByteArray("[db]\nProvider=abc\n") << "abc";
    QTest::newRow("blanks around and inside the brackets")
        << QByteArray(" \t[ DB\t]  \nProvider=abc\n") << "abc";
    QTest::newRow("text after ] ignored") << QByteArray("[DB] ; Datenbank\nProvider=abc\n") << "abc";
    // Text up to the last ']' forms the section name, "DB] ; [alt", which is not "DB", so the key
    // is not found.
    QTest::newRow("the last ] ends the name") << QByteArray("[DB] ; [alt]\nProvider=abc\n") << noValue;
    QTest::newRow("vertical tab, form feed, Ctrl-Z around and inside the brackets")
        << QByteArray("\v\x1A[\f DB\v]\f\x1A\nProvider=abc\n") << "abc";
    QTest::newRow("NUL inside the brackets") << withNuls("[DB\0]\nProvider=abc\n") << noValue;
    // Text after the closing ']' is ignored, NUL included, so the section stays DB.
    QTest::newRow("NUL after the header") << withNuls("[DB]\0[x]\nProvider=abc\n") << "abc";
    QTest::newRow("header without ] starts no section") << QByteArray("[DB\nProvider=abc\n") << noValue;
    QTest::newRow("header without ] keeps the section")
        << QByteArray("[DB]\n[Anderes\nProvider=abc\n") << "abc";
    // Reading stops at the end of the first DB section; a later "[db]" is not read.
    QTest::newRow("only the first section of a name")
        << QByteArray("[DB]\nx=1\n[Anderes]\ny=2\n[db]\nProvider=abc\n") << noValue;
    QTest::newRow("other section") << QByteArray("[Anderes]\nProvider=abc\n") << noValue;
    QTest::newRow("lines before the first section") << QByteArray("Provider=abc\n[DB]\n") << noValue;
    QTest::newRow("section name is no prefix") << QByteArray("[DBX]\nProvider=abc\n") << noValue;

    // Keys
    QTest::newRow("key without regard to case") << QByteArray("[DB]\nPROVIDER=abc\n") << "abc";
    QTest::newRow("blanks around the key name") << QByteArray("[DB]\n \tProvider \t= abc\n") << "abc";
    QTest::newRow("other white space around the key name")
        << QByteArray("[DB]\n\v\f\x1AProvider\x1A\v\f= abc\n") << "abc";
    // The NUL makes this line no "Provider" key, and the key is not searched again, so the later
    // line is not used.
    QTest::newRow("NUL before the =") << withNuls("[DB]\nProvider \0=abc\nProvider=x\n") << noValue;
    QTest::newRow("comment after white space") << QByteArray("[DB]\n\f\x1A;Provider=x\nProvider=abc\n") << "abc";
    QTest::newRow("first line of a key wins") << QByteArray("[DB]\nProvider=erst\nProvider=zweit\n") << "erst";
    // A key line without '=' yields the default, and the later line with a value is not read.
    QTest::newRow("key without = gives the default")
        << QByteArray("[DB]\nProvider\nProvider=abc\n") << noValue;
    QTest::newRow("comment") << QByteArray("[DB]\n;Provider=abc\n") << noValue;
    QTest::newRow("indented comment") << QByteArray("[DB]\n  ;Provider=x\nProvider=abc\n") << "abc";
    QTest::newRow("key name is no prefix") << QByteArray("[DB]\nProviders=abc\n") << noValue;
    QTest::newRow("missing key") << QByteArray("[DB]\nanderer=abc\n") << noValue;

    // Values
    QTest::newRow("empty value is no default") << dbProvider("") << "";
    QTest::newRow("blanks only") << dbProvider(" \t ") << "";
    QTest::newRow("blanks and tabs trimmed") << dbProvider(" \t abc def\t ") << "abc def";
    QTest::newRow("vertical tab, form feed, Ctrl-Z trimmed") << dbProvider("\v\f\x1A abc\vdef \x1A\f\v")
                                                             << "abc\vdef";
    // White space outside the quotes is trimmed first, then one matching pair of quotes is
    // removed, and white space inside them is kept.
    QTest::newRow("quotes inside other white space") << dbProvider("\x1A\"\fabc\f\"\v") << "\fabc\f";
    QTest::newRow("file ends with Ctrl-Z") << QByteArray("[DB]\r\nProvider=abc\r\n\x1A") << "abc";
    QTest::newRow("blanks before a NUL trimmed from the value") << dbProvider(withNuls("abc  \0def"))
                                                                << "abc";
    QTest::newRow("only the first = splits")
        << dbProvider("Provider=SQLite;Data Source=x.db") << "Provider=SQLite;Data Source=x.db";
    QTest::newRow("no inline comments") << dbProvider("a;b ; c") << "a;b ; c";
    QTest::newRow("double quotes removed, blanks inside kept") << dbProvider(" \"  a;b  \" ") << "  a;b  ";
    QTest::newRow("single quotes removed") << dbProvider("'abc'") << "abc";
    QTest::newRow("only one pair removed") << dbProvider("\"\"abc\"\"") << "\"abc\"";
    // Only the first and last characters are checked as a pair, so inner quotes stay.
    QTest::newRow("quotes around two parts") << dbProvider("\"a\" \"b\"") << "a\" \"b";
    QTest::newRow("mismatched quotes stay") << dbProvider("\"abc'") << "\"abc'";
    QTest::newRow("quote inside stays") << dbProvider("a\"b\"") << "a\"b\"";
    QTest::newRow("lone quote stays") << dbProvider("\"") << "\"";
    QTest::newRow("empty quotes") << dbProvider("\"\"") << "";
    QTest::newRow("NUL ends the value") << dbProvider(QByteArray("abc\0def", 7)) << "abc";
    // The NUL cuts the value to `"abc`, whose lone quote then stays.
    QTest::newRow("NUL inside quotes") << dbProvider(QByteArray("\"abc\0def\"", 9)) << "\"abc";

    // Bad files
    QTest::newRow("empty file") << QByteArray() << noValue;
    QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << noValue;
    // Length 10 is given because the bytes begin with NUL.
    QTest::newRow("binary garbage") << QByteArray("\x00\xFF\x01[\x80]\n=\n[", 10) << noValue;
}

} // namespace inifixtures
