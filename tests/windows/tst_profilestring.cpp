#include "inifile.h"
#include "inifixtures.h"
#include "profilestring.h"

#include <QFile>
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
    QString write(const QByteArray &contents);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileString::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestProfileString::write(const QByteArray &contents)
{
    const QString path = m_dir->filePath(QStringLiteral("plattwart.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestProfileString::agreesWithIniFile_data()
{
    inifixtures::addValueRows();
}

// The ANSI function can only give what the ANSI code page holds: the reference goes through it as well.
void TestProfileString::agreesWithIniFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    const QString path = write(contents);
    const QString reference = IniFile(path).value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue);
    QCOMPARE(reference, expected);
    const QString profile = profilestring::read(path, QStringLiteral("DB"), QStringLiteral("Provider"), noValue);
    QCOMPARE(profile, QString::fromLocal8Bit(reference.toLocal8Bit()));
}

void TestProfileString::missingFileGivesDefault()
{
    const QString path = m_dir->filePath(QStringLiteral("fehlt.ini"));
    QCOMPARE(profilestring::read(path, QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);
}

QTEST_GUILESS_MAIN(TestProfileString)
#include "tst_profilestring.moc"
