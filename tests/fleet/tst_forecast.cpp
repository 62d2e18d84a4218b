#include "forecast.h"

#include <QTest>

Q_DECLARE_METATYPE(DriveDays)

namespace {

const QDate start(2024, 3, 1);
const QLocale german(QLocale::German, QLocale::Germany);

QDate day(int offset)
{
    return start.addDays(offset);
}

// One recording a day on the days from..to, free space changing by perDay.
DriveDays straight(int from, int to, qint64 capacity, qint64 freeOnFrom, qint64 perDay)
{
    DriveDays series;
    for (int offset = from; offset <= to; ++offset)
        series.append({day(offset), capacity, freeOnFrom + perDay * (offset - from)});
    return series;
}

DriveDays onlyOn(const DriveDays &series, const QList<int> &offsets)
{
    DriveDays kept;
    for (const DriveDay &recording : series) {
        if (offsets.contains(int(start.daysTo(recording.day))))
            kept.append(recording);
    }
    return kept;
}

DriveDays withFree(DriveDays series, int offset, std::optional<qint64> free)
{
    series[offset].freeMb = free;
    return series;
}

// Falls by 10 MB a day with a wobble of 4 MB up and down.
DriveDays noisy()
{
    DriveDays series = straight(0, 13, 2000, 1000, -10);
    for (int offset = 0; offset < series.size(); ++offset)
        *series[offset].freeMb += offset % 2 ? 4 : -4;
    return series;
}

} // namespace

class TestForecast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcome_data();
    void outcome();
    void lineOfTheCurrentSeries();
};

void TestForecast::outcome_data()
{
    QTest::addColumn<DriveDays>("series");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");

    const int fullOn = int(Forecast::Outcome::FullOn);
    const int noDecline = int(Forecast::Outcome::NoDecline);
    const int tooFew = int(Forecast::Outcome::TooFewRecordings);
    const int full = int(Forecast::Outcome::AlreadyFull);

    // 500 MB free, 10 MB less each day: zero 50 days after the start.
    const DriveDays falling = straight(0, 9, 1000, 500, -10);
    const QString fullInApril = QStringLiteral("voraussichtlich voll am 20.04.2024 (in 41 Tagen)");

    QTest::newRow("falling") << falling << day(9) << fullOn << fullInApril;
    QTest::newRow("rising") << straight(0, 9, 1000, 500, 10) << day(9) << noDecline
                            << QStringLiteral("kein Rückgang");
    QTest::newRow("flat") << straight(0, 9, 1000, 500, 0) << day(9) << noDecline
                          << QStringLiteral("kein Rückgang");
    // The wobble cancels out: the line stays at 1000 MB falling by 10 MB a day.
    QTest::newRow("noisy") << noisy() << day(13) << fullOn
                           << QStringLiteral("voraussichtlich voll am 09.06.2024 (in 87 Tagen)");
    // A temporary file of 45 MB on one day, gone the next: the line does not move.
    QTest::newRow("one burst") << withFree(falling, 5, 405) << day(9) << fullOn << fullInApril;
    // 300 MB freed after day 9: only days 10 to 17 count, falling by 5 MB a day from 710 MB.
    QTest::newRow("cleanup") << straight(0, 9, 1000, 500, -10) + straight(10, 17, 1000, 710, -5)
                             << day(17) << fullOn
                             << QStringLiteral("voraussichtlich voll am 31.07.2024 (in 135 Tagen)");
    QTest::newRow("cleanup leaves six days")
        << straight(0, 9, 1000, 500, -10) + straight(10, 15, 1000, 710, -5) << day(15) << tooFew
        << QStringLiteral("zu wenige Messungen");
    // A rise of 50 MB on 1000 MB is exactly 5 %: no cleanup, all ten days count; 51 MB is one.
    QTest::newRow("rise of exactly five percent")
        << straight(0, 4, 1000, 500, 0) + straight(5, 9, 1000, 550, 0) << day(9) << noDecline
        << QStringLiteral("kein Rückgang");
    QTest::newRow("rise of more than five percent")
        << straight(0, 4, 1000, 500, 0) + straight(5, 9, 1000, 551, 0) << day(9) << tooFew
        << QStringLiteral("zu wenige Messungen");
    // Eight recordings in fifteen days, the picked day itself unrecorded.
    QTest::newRow("days missing") << onlyOn(straight(0, 13, 1000, 500, -10), {0, 1, 3, 4, 7, 8, 10, 13})
                                  << day(15) << fullOn
                                  << QStringLiteral("voraussichtlich voll am 20.04.2024 (in 35 Tagen)");
    // Enlarged from 1000 to 1040 MB after day 9 (free rose by only 40 MB): a new series falling 2 MB a day.
    QTest::newRow("capacity change") << falling + straight(10, 17, 1040, 450, -2) << day(17) << fullOn
                                     << QStringLiteral("voraussichtlich voll am 22.10.2024 (in 218 Tagen)");
    QTest::newRow("fewer than seven days") << straight(0, 5, 1000, 500, -10) << day(5) << tooFew
                                           << QStringLiteral("zu wenige Messungen");
    QTest::newRow("unmeasured days do not count")
        << withFree(withFree(straight(0, 7, 1000, 500, -10), 2, std::nullopt), 4, -1) << day(7) << tooFew
        << QStringLiteral("zu wenige Messungen");
    QTest::newRow("no recordings") << DriveDays() << day(0) << tooFew << QStringLiteral("zu wenige Messungen");
    // Only the last 30 days up to the picked day count: day 16 to day 45 holds no recording.
    QTest::newRow("recordings older than thirty days") << falling << day(45) << tooFew
                                                       << QStringLiteral("zu wenige Messungen");
    QTest::newRow("recordings after the picked day") << straight(0, 19, 1000, 500, 30) << day(5) << tooFew
                                                     << QStringLiteral("zu wenige Messungen");
    QTest::newRow("already full") << straight(0, 6, 1000, 60, -10) << day(6) << full
                                  << QStringLiteral("bereits voll");
    QTest::newRow("already full after two recordings") << straight(0, 1, 1000, 10, -10) << day(1) << full
                                                       << QStringLiteral("bereits voll");
    QTest::newRow("full tomorrow") << straight(0, 6, 1000, 70, -10) << day(6) << fullOn
                                   << QStringLiteral("voraussichtlich voll am 08.03.2024 (in 1 Tag)");
    // The line crossed zero on day 7, after the last recording: full by the picked day.
    QTest::newRow("full by the picked day") << straight(0, 6, 1000, 70, -10) << day(9) << fullOn
                                            << QStringLiteral("voraussichtlich voll am 10.03.2024 (heute)");
    QTest::newRow("thousands of days") << straight(0, 9, 100000, 50000, -10) << day(9) << fullOn
                                       << QStringLiteral("voraussichtlich voll am 08.11.2037 (in 4.991 Tagen)");
    // Half a MB a day off a billion MB: zero only after millions of years.
    QTest::newRow("beyond the horizon")
        << onlyOn(straight(0, 18, 2000000000, 1000000000, -1), {0, 2, 4, 6, 8, 10, 12, 14, 16, 18}) << day(18)
        << noDecline << QStringLiteral("kein Rückgang");
}

void TestForecast::outcome()
{
    QFETCH(DriveDays, series);
    QFETCH(QDate, picked);
    QFETCH(int, outcome);
    QFETCH(QString, text);

    const Forecast forecast = Forecast::compute(series, picked);
    QCOMPARE(int(forecast.outcome()), outcome);
    QCOMPARE(forecast.text(german), text);
}

void TestForecast::lineOfTheCurrentSeries()
{
    const DriveDays series = straight(0, 9, 1000, 500, -10) + straight(10, 17, 1000, 710, -5);
    const Forecast forecast = Forecast::compute(series, day(17));

    QCOMPARE(forecast.firstDay(), day(10));
    QCOMPARE(forecast.slopePerDay(), -5.0);
    QCOMPARE(forecast.freeAt(day(10)), 710.0);
    QCOMPARE(forecast.daysToZeroFrom(day(10)), 142.0);
    QCOMPARE(forecast.fullDay(), day(152));
    QCOMPARE(forecast.daysLeft(), 135);
}

QTEST_GUILESS_MAIN(TestForecast)
#include "tst_forecast.moc"
