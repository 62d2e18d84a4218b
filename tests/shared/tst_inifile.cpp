/*
 * Tests IniFile on files written into a temporary directory that init replaces before each test
 * function. value runs the shared rows from inifixtures, reading key "Provider" of section "DB"
 * with noValue as default. The other tests cover the cutting of long values, missing and
 * unreadable files, the entries and section names of a file, and where a section header's name
 * ends.
 */
#include "inifile.h"
#include "inifixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using inifixtures::dbProvider;
using inifixtures::noValue;

class TestIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void value_data();
    void value();
    void longValuesAreCut_data();
    void longValuesAreCut();
    void missingFileGivesDefault();
    void unreadableFileGivesDefault();
    void entriesOfFirstSection();
    void sectionNameEndsAtTheLastBracket();

private:
    QString write(const QByteArray &contents);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    // Assigning destroys the previous test's directory and the files in it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestIniFile::write(const QByteArray &contents)
{
    // The returned path is what IniFile is then opened on.
    return inifixtures::writeIni(*m_dir, contents);
}

// Every row reads key "Provider" of section "DB".
void TestIniFile::value_data()
{
    inifixtures::addValueRows();
}

void TestIniFile::value()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    const IniFile ini(write(contents));
    QCOMPARE(ini.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), expected);
}

void TestIniFile::longValuesAreCut_data()
{
    QTest::addColumn<QByteArray>("valueText");
    QTest::addColumn<QString>("expected");
    // Rows are built around the limit itself, so they follow any change to maxValueLength.
    const int max = IniFile::maxValueLength;
    QTest::newRow("exactly the maximum") << QByteArray(max, 'x') << QString(max, u'x');
    QTest::newRow("one more") << QByteArray(max + 1, 'x') << QString(max, u'x');
    QTest::newRow("far longer") << QByteArray(5000, 'x') << QString(max, u'x');
    // The two quotes do not count toward the limit: max characters between them come out whole.
    QTest::newRow("cut after the quotes are removed")
        << "\"" + QByteArray(max, 'x') + "\"" << QString(max, u'x');
    // The cut at max removes the closing quote, yet the opening one is still stripped.
    QTest::newRow("too long for its closing quote")
        << "\"" + QByteArray(max + 5, 'x') + "\"" << QString(max, u'x');
    // The first 'x' becomes the two bytes of ä: max + 4 bytes and max + 3 characters, cut to ä and
    // max - 1 x.
    QTest::newRow("cut counts characters, not bytes")
        << QByteArray(max + 3, 'x').replace(0, 1, "\xC3\xA4") << QStringLiteral("ä") + QString(max - 1, u'x');
    // Max - 1 x plus a four-byte character that needs two UTF-16 units would be max + 1 units, so
    // the character is dropped whole.
    QTest::newRow("no half character at the cut")
        << QByteArray(max - 1, 'x') + "\xF0\x9F\x98\x80" << QString(max - 1, u'x');
}

void TestIniFile::longValuesAreCut()
{
    QFETCH(QByteArray, valueText);
    QFETCH(QString, expected);
    const IniFile ini(write(dbProvider(valueText)));
    QCOMPARE(ini.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), expected);
}

void TestIniFile::missingFileGivesDefault()
{
    // A file that does not exist and a path that is a directory both give the default.
    const IniFile missing(m_dir->filePath(QStringLiteral("fehlt.ini")));
    QCOMPARE(missing.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);

    const IniFile directory(m_dir->path());
    QCOMPARE(directory.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);
}

void TestIniFile::unreadableFileGivesDefault()
{
    const QString path = write(dbProvider("abc"));
    // Only write permission for the owner, so opening it to read should fail.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // A process that can still open it, such as one running as root, cannot test this case.
    if (QFile(path).open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    const IniFile unreadable(path);
    QCOMPARE(unreadable.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);
}

void TestIniFile::entriesOfFirstSection()
{
    // Lines before the first header belong to no section and are not read.
    const IniFile ini(write("D=/vor/dem/abschnitt\n"
                            "[Laufwerke]\n"
                            "D = /srv/daten\n"
                            "; G=/kommentar\n"
                            "e='/mnt/mit blank'\n"
                            "d=/zweite/zeile\n"
                            "F\n"
                            "F=/ohne/gleich/davor\n"
                            "H=\n"
                            "[Anderes]\n"
                            "I=/anderer/abschnitt\n"
                            "[LAUFWERKE]\n"
                            "J=/zweiter/abschnitt\n"));
    using Entries = QList<std::pair<QString, QString>>;
    // Section names match regardless of case and of D and d only the first is kept; the comment
    // line, both F lines and the second [LAUFWERKE] section add nothing, and quotes around a value
    // are removed.
    const Entries expected{{QStringLiteral("D"), QStringLiteral("/srv/daten")},
                           {QStringLiteral("e"), QStringLiteral("/mnt/mit blank")},
                           {QStringLiteral("H"), QString()}};
    QCOMPARE(ini.entries(QStringLiteral("laufwerke")), expected);
    QCOMPARE(ini.entries(QStringLiteral("Fehlt")), Entries());
    // A repeated section counts once, under the name it had first.
    QCOMPARE(ini.sectionNames(), QStringList({QStringLiteral("Laufwerke"), QStringLiteral("Anderes")}));
}

void TestIniFile::sectionNameEndsAtTheLastBracket()
{
    // The first header's name runs to its last ']', giving "D]B"; in the second, the text after
    // the last ']' is dropped, giving "DB] ; [alt".
    const IniFile ini(write("[D]B]\nx=1\n[DB] ; [alt] ; Rest\nProvider=abc\n"));
    QCOMPARE(ini.value(QStringLiteral("D]B"), QStringLiteral("x"), noValue), QStringLiteral("1"));
    // Matched regardless of case, so "[ALT" finds "[alt".
    QCOMPARE(ini.value(QStringLiteral("db] ; [ALT"), QStringLiteral("Provider"), noValue), QStringLiteral("abc"));
    // No section is named plain DB, so the default comes back.
    QCOMPARE(ini.value(QStringLiteral("DB"), QStringLiteral("Provider"), noValue), noValue);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
