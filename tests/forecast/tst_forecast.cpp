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

// Days 0 to 29 falling by perDay from 800 MB, with a wobble of +6, -6, +3, -3, 0 times scale MB that
// repeats every five days: the slopes between days fifteen apart see no wobble, the level's spread does.
DriveDays wobbling(qint64 perDay, qint64 scale)
{
    static const qint64 wobble[] = {6, -6, 3, -3, 0};
    DriveDays series = straight(0, 29, 2000, 800, perDay);
    for (int offset = 0; offset < series.size(); ++offset)
        *series[offset].freeMb += scale * wobble[offset % 5];
    return series;
}

// 100 GB filling by 1.5 GB a day, 7 GB back on days 6, 13, 20, ... (net 0.5 GB a day), days 0 to 62.
DriveDays weeklyRotation()
{
    DriveDays series;
    for (int offset = 0; offset <= 62; ++offset)
        series.append({day(offset), 100000, 60000 - 1500 * offset + 7000 * ((offset + 1) / 7)});
    return series;
}

// 100 GB filling by 1 GB a day, 20 GB back on days 29 and 59 (net a third of a GB a day), days 0 to 80.
DriveDays monthlyPurge()
{
    DriveDays series;
    for (int offset = 0; offset <= 80; ++offset)
        series.append({day(offset), 100000, 90000 - 1000 * offset + 20000 * ((offset + 1) / 30)});
    return series;
}

// 100 GB, days 0 to 44: 80 GB less 100 MB a day and a growth that speeds up by 20 MB a day each day, with
// the wobble of wobbling() times scale MB.
DriveDays accelerating(qint64 scale)
{
    static const qint64 wobble[] = {6, -6, 3, -3, 0};
    DriveDays series;
    for (int offset = 0; offset <= 44; ++offset)
        series.append({day(offset), 100000, 80000 - 100 * offset - 10 * offset * offset + scale * wobble[offset % 5]});
    return series;
}

// 100 GB, days 0 to 89: 30 GB free but for weekly backups from day 3 on, the first 5 GB, each 100 MB more
// than the one before; every fourth (days 3, 31, 59, 87) deletes the older ones as it is written.
DriveDays stairs()
{
    DriveDays series;
    for (int offset = 0; offset <= 89; ++offset) {
        qint64 kept = 0;
        const int last = offset < 3 ? -1 : (offset - 3) / 7;
        for (int backup = last < 0 ? 0 : last - last % 4; backup <= last; ++backup)
            kept += 5000 + 100 * backup;
        series.append({day(offset), 100000, 30000 - kept});
    }
    return series;
}

// 10 GB falling by 20 MB a day over days 0 to 44 with the noise of a fixed pseudo-random sequence of up
// to ±150 MB (1.5 % of the capacity).
DriveDays noisy()
{
    DriveDays series;
    quint32 state = 12345;
    for (int offset = 0; offset <= 44; ++offset) {
        state = state * 1103515245u + 12345u;
        const qint64 noise = qint64((state >> 16) % 301) - 150;
        series.append({day(offset), 10000, 6000 - 20 * offset + noise});
    }
    return series;
}

} // namespace

class TestForecast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcome_data();
    void outcome();
    void basis_data();
    void basis();
    void columnTexts_data();
    void columnTexts();
    void rangeOfAKnownSeries();
    void daysAndBounds_data();
    void daysAndBounds();
    void computeEachGivesEachDrivesForecast();
    void restartAfterAResize();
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

    // One row per pattern family, free of noise where the day is exact.
    QTest::newRow("steady") << straight(0, 29, 1000, 500, -10) << day(29) << fullOn
                            << QStringLiteral("voraussichtlich voll am 20.04.2024 (in 21 Tagen)");
    // Day 29 has 510 MB at 10 MB a day: 51 days; the wobble widens it to a range.
    QTest::newRow("noisy") << wobbling(-10, 1) << day(29) << fullOn
                           << QStringLiteral("voraussichtlich voll zwischen 19.05.2024 und 21.05.2024 (in 50 bis 52 Tagen)");
    // 30 GB on day 62, a rotation day: six more cycles of net 3.5 GB, then 48 days of filling reach zero.
    // The range spans the days of one cycle around it: where in a cycle the filling crosses zero is the
    // rotation's phase, which a range of a single day claims to know.
    QTest::newRow("weekly rotation")
        << weeklyRotation() << day(62) << fullOn
        << QStringLiteral("voraussichtlich voll zwischen 16.06.2024 und 22.06.2024 (in 45 bis 51 Tagen)");
    // 50 GB on day 80, the next purge on day 89; five more purges, then zero after 150 days.
    QTest::newRow("monthly purge") << monthlyPurge() << day(80) << fullOn
                                   << QStringLiteral("voraussichtlich voll am 17.10.2024 (in 150 Tagen)");
    // Flat for 60 days, then 2 GB a day: only the last two weeks count, 40 GB left for 20 days.
    QTest::newRow("growth spurt") << straight(0, 59, 100000, 80000, 0) + straight(60, 79, 100000, 78000, -2000)
                                  << day(79) << fullOn
                                  << QStringLiteral("voraussichtlich voll am 08.06.2024 (in 20 Tagen)");
    // Enlarged from 1000 to 1040 MB after day 9: a new series falling 2 MB a day.
    QTest::newRow("enlarged disk") << falling + straight(10, 17, 1040, 450, -2) << day(17) << fullOn
                                   << QStringLiteral("voraussichtlich voll am 22.10.2024 (in 218 Tagen)");
    QTest::newRow("flat") << straight(0, 29, 1000, 500, 0) << day(29) << noDecline << QStringLiteral("kein Rückgang");
    QTest::newRow("shrinking") << straight(0, 29, 1000, 300, 10) << day(29) << noDecline
                               << QStringLiteral("kein Rückgang");
    // A temporary file of 45 MB on one day, gone the next: the line does not move.
    QTest::newRow("one-day spike") << withFree(falling, 5, 405) << day(9) << fullOn << fullInApril;

    // The range's words: open when the flat bound does not fall, from today.
    // 771 MB left at 1 MB a day, the slope's standard error 1.36 MB a day: the flat bound rises.
    QTest::newRow("late bound open") << wobbling(-1, 10) << day(29) << fullOn
                                     << QStringLiteral("voll frühestens am 14.11.2024 (in 229 Tagen)");
    // 17 MB left at 27 MB a day, the level's standard error 10 MB: the steep bound is at zero already.
    QTest::newRow("range from today") << wobbling(-27, 10) << day(29) << fullOn
                                      << QStringLiteral("voraussichtlich voll zwischen 30.03.2024 und 01.04.2024 (heute bis in 2 Tagen)");

    // Enlarged by 40 MB three days ago: the used space's 10 MB a day go on, 420 MB left on day 12.
    QTest::newRow("enlarged three days ago") << falling + straight(10, 12, 1040, 440, -10) << day(12) << fullOn
                                             << QStringLiteral("voraussichtlich voll am 24.04.2024 (in 42 Tagen)");
    // 300 MB freed after day 9: only days 10 to 17 count, falling by 5 MB a day from 710 MB.
    QTest::newRow("one cleanup") << falling + straight(10, 17, 1000, 710, -5) << day(17) << fullOn
                                 << QStringLiteral("voraussichtlich voll am 31.07.2024 (in 135 Tagen)");
    QTest::newRow("one cleanup leaves six days") << falling + straight(10, 15, 1000, 710, -5) << day(15) << tooFew
                                                 << QStringLiteral("zu wenige Messungen");
    // A rise of 10 MB on 1000 MB is exactly 1 %: no cleanup, all ten days count; 11 MB is one.
    QTest::newRow("rise of one percent")
        << straight(0, 4, 1000, 500, 0) + straight(5, 9, 1000, 510, 0) << day(9) << noDecline
        << QStringLiteral("kein Rückgang");
    QTest::newRow("rise of more than one percent")
        << straight(0, 4, 1000, 500, 0) + straight(5, 9, 1000, 511, 0) << day(9) << tooFew
        << QStringLiteral("zu wenige Messungen");
    // Eight recordings in fifteen days, the picked day itself unrecorded.
    QTest::newRow("days missing") << onlyOn(straight(0, 13, 1000, 500, -10), {0, 1, 3, 4, 7, 8, 10, 13})
                                  << day(15) << fullOn
                                  << QStringLiteral("voraussichtlich voll am 20.04.2024 (in 35 Tagen)");
    QTest::newRow("fewer than seven days") << straight(0, 5, 1000, 500, -10) << day(5) << tooFew
                                           << QStringLiteral("zu wenige Messungen");
    QTest::newRow("unmeasured days do not count")
        << withFree(withFree(straight(0, 7, 1000, 500, -10), 2, std::nullopt), 4, -1) << day(7) << tooFew
        << QStringLiteral("zu wenige Messungen");
    QTest::newRow("no recordings") << DriveDays() << day(0) << tooFew << QStringLiteral("zu wenige Messungen");
    // Only the last 90 days up to the picked day count: day 16 to day 105 hold no recording.
    QTest::newRow("recordings older than ninety days") << falling << day(105) << tooFew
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
    // 12,560 MB left after 45 days at 10 MB a day: 1,256 days, within 30 times the 45 days.
    QTest::newRow("thousands of days") << straight(0, 44, 100000, 13000, -10) << day(44) << fullOn
                                       << QStringLiteral("voraussichtlich voll am 22.09.2027 (in 1.256 Tagen)");
    // 4,991 days from 10 days is further than 30 times the days the trend rests on.
    QTest::newRow("beyond what the days carry") << straight(0, 9, 100000, 50000, -10) << day(9) << noDecline
                                                << QStringLiteral("nicht absehbar");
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

void TestForecast::basis_data()
{
    QTest::addColumn<DriveDays>("series");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("basis");

    const DriveDays falling = straight(0, 9, 1000, 500, -10);
    QTest::newRow("line") << straight(0, 29, 1000, 500, -10) << day(29) << QStringLiteral("Trend über 30 Tage");
    QTest::newRow("rotation") << weeklyRotation() << day(62)
                              << QStringLiteral("Trend über 63 Tage, 9 Bereinigungen herausgerechnet");
    QTest::newRow("purge") << monthlyPurge() << day(80)
                           << QStringLiteral("Trend über 81 Tage, 2 Bereinigungen herausgerechnet");
    QTest::newRow("spike") << withFree(falling, 5, 405) << day(9)
                           << QStringLiteral("Trend über 10 Tage, 1 Ausreißer übergangen");
    QTest::newRow("enlarged") << falling + straight(10, 17, 1040, 450, -2) << day(17)
                              << QStringLiteral("Trend über 8 Tage, seit der Vergrößerung am 11.03.2024");
    QTest::newRow("reduced") << falling + straight(10, 17, 900, 350, -2) << day(17)
                             << QStringLiteral("Trend über 8 Tage, seit der Verkleinerung am 11.03.2024");
    QTest::newRow("one cleanup") << falling + straight(10, 17, 1000, 710, -5) << day(17)
                                 << QStringLiteral("Trend über 8 Tage, seit der Bereinigung am 11.03.2024");
    // Three days on 1040 MB after ten on 1000 MB, the used space growing 10 MB a day throughout.
    QTest::newRow("across an enlargement") << falling + straight(10, 12, 1040, 440, -10) << day(12)
                                           << QStringLiteral("Trend über 13 Tage, über die Vergrößerung am 11.03.2024 hinweg");
    QTest::newRow("across a reduction") << falling + straight(10, 12, 900, 300, -10) << day(12)
                                        << QStringLiteral("Trend über 13 Tage, über die Verkleinerung am 11.03.2024 hinweg");
    QTest::newRow("pace change") << straight(0, 59, 100000, 80000, 0) + straight(60, 79, 100000, 78000, -2000)
                                 << day(79) << QStringLiteral("Trend über 14 Tage, seit dem Wechsel des Tempos");
    QTest::newRow("too few") << straight(0, 5, 1000, 500, -10) << day(5) << QString();
}

void TestForecast::basis()
{
    QFETCH(DriveDays, series);
    QFETCH(QDate, picked);
    QFETCH(QString, basis);

    QCOMPARE(Forecast::compute(series, picked).basisText(german), basis);
}

void TestForecast::columnTexts_data()
{
    QTest::addColumn<DriveDays>("series");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("fullOn");
    QTest::addColumn<QString>("trend");

    // 210 MB left on day 29 at 10 MB a day: full on day 50.
    QTest::newRow("falling") << straight(0, 29, 1000, 500, -10) << day(29) << QStringLiteral("20.04.2024")
                             << QStringLiteral("-10,0 MB/Tag");
    // 46.5 GB left on day 29 at 1.5 GB a day: full on day 60.
    QTest::newRow("thousands") << straight(0, 29, 100000, 90000, -1500) << day(29) << QStringLiteral("30.04.2024")
                               << QStringLiteral("-1.500,0 MB/Tag");
    QTest::newRow("rising") << straight(0, 29, 1000, 300, 10) << day(29) << QStringLiteral("kein Rückgang")
                            << QStringLiteral("+10,0 MB/Tag");
    QTest::newRow("flat") << straight(0, 29, 1000, 500, 0) << day(29) << QStringLiteral("kein Rückgang")
                          << QStringLiteral("0,0 MB/Tag");
    QTest::newRow("too few") << straight(0, 5, 1000, 500, -10) << day(5) << QStringLiteral("zu wenige Messungen")
                             << QString();
    QTest::newRow("already full") << straight(0, 6, 1000, 60, -10) << day(6) << QStringLiteral("bereits voll")
                                  << QString();
}

void TestForecast::columnTexts()
{
    QFETCH(DriveDays, series);
    QFETCH(QDate, picked);
    QFETCH(QString, fullOn);
    QFETCH(QString, trend);

    const Forecast forecast = Forecast::compute(series, picked);
    QCOMPARE(forecast.fullOnText(), fullOn);
    QCOMPARE(forecast.trendText(german), trend);
    QCOMPARE(forecast.trendMbPerDay().has_value(), !trend.isEmpty());
}

// The level's spread is 1.4826 × 3 MB = 4.45 MB; the slope's standard error over the 15 pairs 15 days apart
// is 4.45 × sqrt(pi / (15 × 15²)) = 0.136 MB a day, the level's on the middle day 4.45 × sqrt(pi / 60) = 1.02
// MB. 51 days from 510 MB spread by sqrt((0.1 × 1.02)² + (6.5 × 0.136)²) = 0.89 days: 1.645 of them either
// side give 49.5 and 52.5 days, the first day full by the steep bound and the day nearest the flat one's.
void TestForecast::rangeOfAKnownSeries()
{
    const Forecast forecast = Forecast::compute(wobbling(-10, 1), day(29));

    QCOMPARE(forecast.fullDay(), day(80));
    QCOMPARE(forecast.earlyDay(), day(79));
    QCOMPARE(forecast.lateDay(), day(81));
    QCOMPARE(forecast.daysLeft(), 51);
    QCOMPARE(forecast.earlyDaysLeft(), 50);
    QCOMPARE(forecast.lateDaysLeft(), std::optional<int>(52));
    QCOMPARE(forecast.slopePerDay(), -10.0);
    QVERIFY(forecast.steepestSlope() < -10.1 && forecast.steepestSlope() > -10.3);
    QVERIFY(forecast.flattestSlope() > -9.9 && forecast.flattestSlope() < -9.7);
    QCOMPARE(forecast.freeAt(day(29)), 510.0);
}

void TestForecast::daysAndBounds_data()
{
    QTest::addColumn<DriveDays>("series");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("early");
    QTest::addColumn<int>("late");
    QTest::addColumn<QString>("basis");

    const QString curve = QStringLiteral("Trend über 45 Tage, Zunahme beschleunigt sich");
    // 56,240 MB left on day 44, falling by 980 MB a day and 20 MB a day faster each day: zero after 40.6
    // days. Without noise the range is the day.
    QTest::newRow("accelerating") << accelerating(0) << day(44) << 41 << 41 << 41 << curve;
    // The wobble spreads the bend's estimate: a day later, two earlier (a parabola's early bound reaches
    // twice as far as its late one: growth that keeps speeding up is full before the parabola's day).
    QTest::newRow("accelerating, wobbling") << accelerating(20) << day(44) << 41 << 39 << 42 << curve;
    // The cycles' lows (days 30, 58, 86: 9,400, 7,800, 6,200 MB) fall by 1,600 MB in 28 days: the low of
    // the cycle of the backups 24 to 27 is below zero, and the space runs out on the last of them, day 192.
    QTest::newRow("stairs") << stairs() << day(89) << 103 << 103 << 103
                            << QStringLiteral("Trend über 90 Tage, 3 Bereinigungen herausgerechnet, Sicherungen: jede "
                                              "Woche etwa 5,86 GB, die nächste passt noch dreimal");
    // 5,120 MB left at 20 MB a day: 256 days; the noise makes it 264 and a late day of 306. It also bends
    // the days by more than two standard errors towards less free space, a parabola that would have
    // foreseen the last week better than the line but is not taken: the early day allows for it.
    QTest::newRow("noisy") << noisy() << day(44) << 264 << 83 << 306 << QStringLiteral("Trend über 45 Tage");
}

// The day, its range and what it rests on for the patterns of growth that speeds up, of stairs and of noise.
void TestForecast::daysAndBounds()
{
    QFETCH(DriveDays, series);
    QFETCH(QDate, picked);
    QFETCH(int, days);
    QFETCH(int, early);
    QFETCH(int, late);
    QFETCH(QString, basis);

    const Forecast forecast = Forecast::compute(series, picked);
    QCOMPARE(int(forecast.outcome()), int(Forecast::Outcome::FullOn));
    QCOMPARE(forecast.daysLeft(), days);
    QCOMPARE(forecast.earlyDaysLeft(), early);
    QCOMPARE(forecast.lateDaysLeft().value_or(-1), late);
    QCOMPARE(forecast.basisText(german), basis);
}

void TestForecast::computeEachGivesEachDrivesForecast()
{
    QList<DriveDays> fleet;
    for (int i = 0; i < 500; ++i)
        fleet << straight(0, 29, 1000, 500, -1 - i % 20) << stairs() << noisy() << accelerating(i % 30);
    const QList<Forecast> forecasts = Forecast::computeEach(fleet, day(44));
    QCOMPARE(forecasts.size(), fleet.size());
    for (qsizetype i = 0; i < fleet.size(); ++i)
        QCOMPARE(forecasts[i].text(german), Forecast::compute(fleet[i], day(44)).text(german));
}

void TestForecast::restartAfterAResize()
{
    // Falling 10 MB a day on 1000 MB, then from day 10 on 1040 MB falling 2 MB a day; the earlier days and
    // the rise of free space by the new capacity leave no trace.
    const Forecast forecast = Forecast::compute(straight(0, 9, 1000, 500, -10) + straight(10, 17, 1040, 450, -2), day(17));

    QCOMPARE(forecast.firstDay(), day(10));
    QCOMPARE(int(forecast.start()), int(Forecast::Start::Enlarged));
    QCOMPARE(forecast.cleanups(), 0);
    QCOMPARE(forecast.slopePerDay(), -2.0);
    QCOMPARE(forecast.freeAt(day(17)), 436.0);
    QCOMPARE(forecast.fullDay(), day(235));
    QCOMPARE(forecast.daysLeft(), 218);
}

QTEST_GUILESS_MAIN(TestForecast)
#include "tst_forecast.moc"
