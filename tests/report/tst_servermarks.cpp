#include "servermarks.h"

#include <QtTest>

// The marks that keep apart the drives of a report whose names are alike: the machine's ID only where it is
// needed, and a running number where even the ID leaves two alike.
class TestServerMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marks_data();
    void marks();
};

void TestServerMarks::marks_data()
{
    QTest::addColumn<QStringList>("names");      // one key per item: its name before the mark
    QTest::addColumn<QList<qint64>>("serverIds");
    QTest::addColumn<QStringList>("marks");

    QTest::newRow("all different: no marks") << QStringList{"a", "b"} << QList<qint64>{1, 2} << QStringList{"", ""};
    QTest::newRow("two machines alike") << QStringList{"a", "b", "a"} << QList<qint64>{1, 2, 3}
                                        << QStringList{"#1", "", "#3"};
    // Two drives of one machine whose letters are alike once cleaned.
    QTest::newRow("one machine twice") << QStringList{"a", "a"} << QList<qint64>{5, 5} << QStringList{"#5", "#5-2"};
    QTest::newRow("a mark that is another's name")
        << QStringList{"a", "a", "a#1"} << QList<qint64>{1, 2, 9} << QStringList{"#1-2", "#2", ""};
}

void TestServerMarks::marks()
{
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, serverIds);
    QFETCH(QStringList, marks);
    const std::vector<qint64> ids(serverIds.begin(), serverIds.end());
    QCOMPARE(servermarks::marks(ids, [&names](size_t item, const QString &mark) -> QString { return names[qsizetype(item)] + mark; }),
             marks);
}

QTEST_GUILESS_MAIN(TestServerMarks)
#include "tst_servermarks.moc"
