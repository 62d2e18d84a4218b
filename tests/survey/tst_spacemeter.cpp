#include "spacemeter.h"

#include <QTest>
#include <atomic>
#include <future>

using namespace std::chrono_literals;

class TestSpaceMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesTheAnswer();
    void hangingQueryFailsWithoutHoldingTheCaller();
};

void TestSpaceMeter::givesTheAnswer()
{
    const SpaceMeter meter([](const QString &path) { return DiskSpace{path.size() * 1000LL, 250}; }, 60s);
    const DiskSpace space = meter.measure(QStringLiteral("/mnt/a"));
    QCOMPARE(space.capacity, 6000);
    QCOMPARE(space.free, 250);
    QCOMPARE(meter.measure(QStringLiteral("/mnt/a")).capacity, 6000);
}

void TestSpaceMeter::hangingQueryFailsWithoutHoldingTheCaller()
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const auto calls = std::make_shared<std::atomic_int>(0);
    const SpaceMeter meter(
        [released, calls](const QString &) {
            ++*calls;
            released.wait();
            return DiskSpace{100, 40};
        },
        50ms);

    QVERIFY(meter.measure(QStringLiteral("/mnt/dead")).failed());
    // While the first query hangs, no second one is started for the same path.
    QVERIFY(meter.measure(QStringLiteral("/mnt/dead")).failed());
    QTRY_COMPARE(calls->load(), 1);

    release.set_value();
    QTRY_COMPARE(meter.measure(QStringLiteral("/mnt/dead")).capacity, 100);
    QVERIFY(calls->load() >= 2);
}

QTEST_GUILESS_MAIN(TestSpaceMeter)
#include "tst_spacemeter.moc"
