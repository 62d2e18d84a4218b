/*
 * Tests the helpers in tools: hexadecimal text for 8, 16 and 32-bit values, a volume serial as two
 * four-digit halves, volume info read through a VolumeSource the test supplies, the computer name,
 * cutting text to a number of characters, SQL date literals in #month/day/year# form and the full
 * stop at the end of error messages. The two VolumeSource classes replace the real query, so
 * results are fixed and the letters asked for can be checked.
 */
#include "tools.h"

#include <QTest>

#include <sys/utsname.h>

namespace {

// Stands in for a drive's volume query, which does not exist on this platform's test machines.
class FixedVolumeSource : public VolumeSource
{
public:
    // Records each letter it is asked for, so tests can check whether, how often and in which case
    // the query runs.
    VolumeData volumeData(QChar letter) const override
    {
        asked.append(letter);
        // The serial (300 << 16) | 10 is 0x012C000A, which serialText shows as "012C-000A".
        return VolumeData{QStringLiteral("DATEN"), (300u << 16) | 10u, QStringLiteral("NTFS")};
    }
    // Mutable because volumeData is const.
    mutable QList<QChar> asked;
};

// A volume whose file system carries no ID, as a network share.
class VolumeWithoutId : public VolumeSource
{
public:
    // nullopt stands for a missing serial ID; VolumeInfoText must then give an empty serial text.
    VolumeData volumeData(QChar) const override { return VolumeData{QString(), std::nullopt, QStringLiteral("nfs4")}; }
};

} // namespace

class TestTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hexByte_data();
    void hexByte();
    void hexWord_data();
    void hexWord();
    void hexLong_data();
    void hexLong();
    void serialText_data();
    void serialText();
    void volumeInfoTextOfLetters_data();
    void volumeInfoTextOfLetters();
    void volumeInfoTextWithoutId();
    void volumeInfoTextOfNonLetters_data();
    void volumeInfoTextOfNonLetters();
    void computerNameIsTheHostName();
    void leftCharacters_data();
    void leftCharacters();
    void sqlDateFromText_data();
    void sqlDateFromText();
    void sqlDateLiteral_data();
    void sqlDateLiteral();
    void errorMessageText_data();
    void errorMessageText();
};

void TestTools::hexByte_data()
{
    QTest::addColumn<quint8>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << quint8(0) << "00";
    QTest::newRow("ten, leading zero kept") << quint8(10) << "0A";
    QTest::newRow("largest") << quint8(255) << "FF";
    QTest::newRow("upper-case digits") << quint8(0xAB) << "AB";
}

void TestTools::hexByte()
{
    QFETCH(quint8, value);
    QFETCH(QString, expected);
    QCOMPARE(tools::HexByte(value), expected);
}

void TestTools::hexWord_data()
{
    QTest::addColumn<quint16>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << quint16(0) << "0000";
    QTest::newRow("ten") << quint16(10) << "000A";
    QTest::newRow("255") << quint16(255) << "00FF";
    // 300 is 0x012C, so the upper byte 01 comes first.
    QTest::newRow("300, high byte first") << quint16(300) << "012C";
    QTest::newRow("largest") << quint16(0xFFFF) << "FFFF";
}

void TestTools::hexWord()
{
    QFETCH(quint16, value);
    QFETCH(QString, expected);
    QCOMPARE(tools::HexWord(value), expected);
}

void TestTools::hexLong_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << quint32(0) << "00000000";
    QTest::newRow("ten") << quint32(10) << "0000000A";
    QTest::newRow("255") << quint32(255) << "000000FF";
    QTest::newRow("300") << quint32(300) << "0000012C";
    QTest::newRow("digit order") << quint32(0x12345678) << "12345678";
    QTest::newRow("largest") << quint32(0xFFFFFFFF) << "FFFFFFFF";
}

void TestTools::hexLong()
{
    QFETCH(quint32, value);
    QFETCH(QString, expected);
    QCOMPARE(tools::HexLong(value), expected);
}

void TestTools::serialText_data()
{
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<QString>("expected");
    // The upper 16 bits come before the dash, the lower 16 after it.
    QTest::newRow("high half 300, low half 10") << ((300u << 16) | 10u) << "012C-000A";
    QTest::newRow("zero") << quint32(0) << "0000-0000";
    QTest::newRow("largest") << quint32(0xFFFFFFFF) << "FFFF-FFFF";
}

void TestTools::serialText()
{
    QFETCH(quint32, serial);
    QFETCH(QString, expected);
    QCOMPARE(tools::serialText(serial), expected);
}

void TestTools::volumeInfoTextOfLetters_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::newRow("upper case") << QChar(u'C');
    // Lower-case letters are accepted and passed on in upper case.
    QTest::newRow("lower case behaves as upper case") << QChar(u'c');
    QTest::newRow("first letter") << QChar(u'A');
    QTest::newRow("last letter") << QChar(u'z');
}

void TestTools::volumeInfoTextOfLetters()
{
    QFETCH(QChar, letter);
    FixedVolumeSource source;
    const std::optional<VolumeInfo> info = tools::VolumeInfoText(letter, source);
    QVERIFY(info);
    // The source was asked exactly once, with the upper-case letter.
    QCOMPARE(source.asked, QList<QChar>{letter.toUpper()});
    QCOMPARE(info->label, QStringLiteral("DATEN"));
    QCOMPARE(info->serial, QStringLiteral("012C-000A"));
    QCOMPARE(info->fileSystem, QStringLiteral("NTFS"));
}

void TestTools::volumeInfoTextWithoutId()
{
    const std::optional<VolumeInfo> info = tools::VolumeInfoText(QChar(u'N'), VolumeWithoutId());
    QVERIFY(info);
    QCOMPARE(info->serial, QString());
    QCOMPARE(info->fileSystem, QStringLiteral("nfs4"));
}

void TestTools::volumeInfoTextOfNonLetters_data()
{
    QTest::addColumn<QChar>("character");
    QTest::newRow("digit") << QChar(u'1');
    QTest::newRow("colon") << QChar(u':');
    // '@' and '[' lie right before 'A' and right after 'Z' in ASCII, testing both ends of the
    // range.
    QTest::newRow("before A") << QChar(u'@');
    QTest::newRow("after Z") << QChar(u'[');
    // Ä is a letter, but outside A to Z.
    QTest::newRow("umlaut") << QChar(u'\u00C4');
    QTest::newRow("NUL") << QChar(u'\0');
}

void TestTools::volumeInfoTextOfNonLetters()
{
    QFETCH(QChar, character);
    FixedVolumeSource source;
    QVERIFY(!tools::VolumeInfoText(character, source));
    // A rejected character must not reach the source at all.
    QVERIFY(source.asked.isEmpty());
}

void TestTools::computerNameIsTheHostName()
{
    utsname names{};
    QCOMPARE(uname(&names), 0);
    // The expected name is the node name from uname, decoded in the local 8-bit encoding.
    QCOMPARE(tools::ComputerNameText(), QString::fromLocal8Bit(names.nodename));
}

void TestTools::leftCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter stays") << "rechner" << 50 << "rechner";
    QTest::newRow("exactly the count") << "abcde" << 5 << "abcde";
    QTest::newRow("plain cut") << "abcdef" << 5 << "abcde";
    // The count is in characters, not bytes: each umlaut counts once.
    QTest::newRow("umlauts count once") << "äöüßäöü" << 4 << "äöüß";
    // U+1F5A5 (desktop computer) is two UTF-16 units but one character.
    QTest::newRow("whole surrogate pair fits") << QString::fromUtf8("abcd\U0001F5A5x") << 5
                                               << QString::fromUtf8("abcd\U0001F5A5");
    // The pair would be the fifth character, past the count of four, so it is left out whole.
    QTest::newRow("surrogate pair never split") << QString::fromUtf8("abcd\U0001F5A5") << 4 << "abcd";
    // e with a combining acute accent: two code points, one letter; the cut goes before it.
    QTest::newRow("accent stays with its letter") << QString::fromUtf8("abcde\u0301") << 5 << "abcd";
    QTest::newRow("empty") << "" << 50 << "";
    QTest::newRow("nothing wanted") << "abc" << 0 << "";
}

void TestTools::leftCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    const QString cut = tools::LeftCharacters(text, count);
    QCOMPARE(cut, expected);
    // Also checks that no lone surrogate was left at the cut.
    QVERIFY(cut.isValidUtf16());
}

void TestTools::sqlDateFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The text is read as dd.mm.yyyy and written as #mm/dd/yyyy#.
    QTest::newRow("ordinary day") << "07.03.2008" << "#03/07/2008#";
    QTest::newRow("last day of the year") << "31.12.2008" << "#12/31/2008#";
    QTest::newRow("empty") << "" << "#//#";
    QTest::newRow("day only") << "31" << "#/31/#";
    // Missing positions come out empty: "31.1" gives day "31", month "1" and no year.
    QTest::newRow("day and half a month") << "31.1" << "#1/31/#";
    QTest::newRow("year cut short") << "31.12.20" << "#12/31/20#";
    QTest::newRow("extra characters ignored") << "31.12.2008 12:00" << "#12/31/2008#";
    // Characters are taken by position, day from 0-1, month from 3-4, year from 6-9: "1.2.2008"
    // gives day "1.", month ".2" and year "08".
    QTest::newRow("positions taken as they are") << "1.2.2008" << "#.2/1./08#";
}

void TestTools::sqlDateFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(tools::SqlDateFromText(text), expected);
}

void TestTools::sqlDateLiteral_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // Day and month are written with two digits each.
    QTest::newRow("single-digit day and month") << QDate(2008, 3, 7) << "#03/07/2008#";
    QTest::newRow("last day of the year") << QDate(2008, 12, 31) << "#12/31/2008#";
    QTest::newRow("leap day") << QDate(2024, 2, 29) << "#02/29/2024#";
    QTest::newRow("four-digit year before 2000") << QDate(1999, 1, 1) << "#01/01/1999#";
}

void TestTools::sqlDateLiteral()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(tools::SqlDateLiteral(date), expected);
}

void TestTools::errorMessageText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // A full stop is added when the last character's code is above that of '.', U+002E.
    QTest::newRow("letter gets a full stop") << "Datei fehlt" << "Datei fehlt.";
    // A final '.' is equal, not above, so no second one is added.
    QTest::newRow("full stop kept single") << "Datei fehlt." << "Datei fehlt.";
    QTest::newRow("digit sorts after '.'") << "Fehler 42" << "Fehler 42.";
    QTest::newRow("slash sorts after '.'") << "Pfad /tmp/" << "Pfad /tmp/.";
    QTest::newRow("umlaut sorts after '.'") << "Zugriff verweigert: ü" << "Zugriff verweigert: ü.";
    // '!' (U+0021), ')' (U+0029) and '-' (U+002D) lie below '.', so nothing is added.
    QTest::newRow("exclamation mark sorts before") << "Achtung!" << "Achtung!";
    QTest::newRow("closing parenthesis sorts before") << "Fehler (Zeile 3)" << "Fehler (Zeile 3)";
    QTest::newRow("dash sorts before") << "Fehler -" << "Fehler -";
    // An empty message gets no full stop.
    QTest::newRow("empty stays empty") << "" << "";
}

void TestTools::errorMessageText()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(tools::errorMessageText(message), expected);
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
