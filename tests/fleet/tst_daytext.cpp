/*
 * Checks daytext::size in a German locale. Up to six digits stay in MB with a thousands dot.
 * Larger values switch to binary units (1024 per step) shown with three significant digits. When
 * rounding reaches 1000, the next unit is taken. Signs are kept.
 */
#include "daytext.h"

#include <QtTest>

// The texts of sizes as a person reads them.
class TestDayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void size_data();
    void size();
};

void TestDayText::size_data()
{
    QTest::addColumn<qint64>("megabytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing recorded") << qint64(-1) << "";
    QTest::newRow("0") << qint64(0) << "0 MB";
    QTest::newRow("six digits stay MB") << qint64(999999) << "999.999 MB";
    // 1000000 / 1024 = 976.6, shown as "977 GB".
    QTest::newRow("seven digits: GB") << qint64(1000000) << "977 GB";
    QTest::newRow("three significant digits") << qint64(1048576) << "1,00 TB";
    // 1023500 / 1024 = 999.5 rounds to 1000, so TB is used: 1023500 / 1048576 ≈ 0.976, shown as
    // "0,98 TB".
    QTest::newRow("rounding up to 1000 GB takes TB") << qint64(1023500) << "0,98 TB";
    QTest::newRow("just below stays GB") << qint64(1023400) << "999 GB";
    QTest::newRow("tens of TB") << qint64(12345678) << "11,8 TB";
    QTest::newRow("hundreds of TB") << qint64(500000000) << "477 TB";
    QTest::newRow("3 PB") << qint64(3) * 1024 * 1024 * 1024 << "3,00 PB";
    QTest::newRow("a fall stays signed") << qint64(-2000000) << "-1,91 TB";
    QTest::newRow("small falls in MB") << qint64(-9100) << "-9.100 MB";
}

void TestDayText::size()
{
    QFETCH(qint64, megabytes);
    QFETCH(QString, expected);
    // -1 picks an empty Megabytes, which gives empty text; the other negative rows use real
    // values.
    const Megabytes value = megabytes == -1 ? Megabytes() : Megabytes(megabytes);
    QCOMPARE(daytext::size(value, QLocale(QLocale::German, QLocale::Germany)), expected);
}

QTEST_GUILESS_MAIN(TestDayText)
#include "tst_daytext.moc"
