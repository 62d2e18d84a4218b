#include "inifile.h"
#include "inifixtures.h"
#include "profilestring.h"

#include <QTemporaryDir>
#include <QTest>

using inifixtures::noValue;

// GetPrivateProfileStringA and the reader the Linux build uses must agree on every INI file of the suite.
class TestProfileString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void agreesWithIniFile_data();
    void agreesWithIniFile();
    void missingFileGivesDefault();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileString::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProfileString::agreesWithIniFile_data()
{
    inifixtures::addValueRows();
}

// The ANSI function can only give what the ANSI code page holds: the reference goes through it as well.
// Where the two readers are known to part, the row says why; should they ever agree, the row fails.
void TestProfileString::agreesWithIniFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    const QString path = inifixtures::writeIni(*m_dir, contents);
    const QString reference = IniFile(path).value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue);
    QCOMPARE(reference, expected);
    const QString profile = profilestring::read(path, QStringLiteral("DB"), QStringLiteral("Provider"), noValue);
    QEXPECT_FAIL("UTF-8 text", "GetPrivateProfileStringA reads a file without byte order mark in the ANSI "
                 "code page, UTF-8 too; the Linux reader takes valid UTF-8 as UTF-8", Continue);
    QEXPECT_FAIL("UTF-16 LE, odd last byte", "Wine keeps an odd last byte of UTF-16 as a character", Continue);
    QEXPECT_FAIL("NUL inside the brackets", "Wine does not end a line at a NUL byte", Continue);
    QEXPECT_FAIL("NUL after the header", "Wine does not end a line at a NUL byte", Continue);
    QEXPECT_FAIL("NUL before the =", "Wine does not end a line at a NUL byte", Continue);
    QEXPECT_FAIL("blanks before a NUL trimmed from the value", "Wine does not end a line at a NUL byte", Continue);
    QCOMPARE(profile, QString::fromLocal8Bit(reference.toLocal8Bit()));
}

void TestProfileString::missingFileGivesDefault()
{
    const QString path = m_dir->filePath(QStringLiteral("fehlt.ini"));
    QCOMPARE(profilestring::read(path, QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);
}

QTEST_GUILESS_MAIN(TestProfileString)
#include "tst_profilestring.moc"
