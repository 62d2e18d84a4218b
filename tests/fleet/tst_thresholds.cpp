/*
 * Tests for Thresholds: limits are read from INI bytes through IniFile::fromBytes and
 * Thresholds::fromIni, picked for one machine and drive letter with limits(), and then used to
 * judge a DayRow and a Forecast against a fixed reference day. Two helpers build forecasts from
 * made-up daily free space, so each row can fix how many days are left. status and filesJudged
 * cover space, forecast, age and file counts, while earlyDayJudged covers the early end of a
 * forecast's range. malformedValue and everyMistakeAtOnce check that a bad INI throws, and that
 * its message names the section, the key and the quoted value.
 */
#include "dayquery.h"
#include "inifile.h"
#include "overviewrow.h"
#include "plattwarterror.h"
#include "testdatabase.h"
#include "thresholds.h"

#include <QTest>

// QTest::addColumn and QFETCH work only with types known to the meta type system, so the Status
// columns below need this declaration.
Q_DECLARE_METATYPE(Thresholds::Status)

namespace {

// Each recording's date is counted back from this day, and each forecast and status is taken as of
// it.
const QDate referenceDay(2024, 6, 30);

// No forecast: the drive has not been falling.
constexpr int noDecline = -1;
// The forecast says the drive is full already.
constexpr int alreadyFull = -2;

// A forecast as of referenceDay whose line reaches zero after daysLeft days, or one of the two words above.
Forecast forecastWith(int daysLeft)
{
    // Seven days are recorded, from six days back up to referenceDay, on a drive with 10,000,000
    // MB of capacity.
    DriveDays days;
    for (int back = 6; back >= 0; --back) {
        // noDecline keeps free space at a flat 500000 MB. alreadyFull does the same but drops to 0
        // on referenceDay alone.
        qint64 free = 500000;
        // For daysLeft=4, free space runs from 1000*(4+6)=10000 MB six days back down to 4000 MB
        // on referenceDay. That is 1000 MB less each day, which reaches zero four days later.
        if (daysLeft >= 0)
            free = 1000 * qint64(daysLeft + back);
        else if (daysLeft == alreadyFull && back == 0)
            free = 0;
        days.append({referenceDay.addDays(-back), 10000000, free});
    }
    return Forecast::compute(days, referenceDay);
}

// 30 days falling 10 MB a day with a wobble of up to 60 MB: a forecast with a range of several days.
Forecast wideForecast()
{
    // The wobble is indexed by back % 5. For back=29 it adds 0 (800 MB), and for back=0 it adds 60
    // (800-290+60=570 MB), so the points scatter around a slope of 10 MB a day.
    static const qint64 wobble[] = {60, -60, 30, -30, 0};
    DriveDays days;
    for (int back = 29; back >= 0; --back)
        days.append({referenceDay.addDays(-back), 2000, 800 - 10 * (29 - back) + wobble[back % 5]});
    return Forecast::compute(days, referenceDay);
}

} // namespace

class TestThresholds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void status_data();
    void status();
    void earlyDayJudged();
    void filesJudged_data();
    void filesJudged();
    void malformedValue_data();
    void malformedValue();
    void everyMistakeAtOnce();
};

void TestThresholds::status_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("capacityMb");
    QTest::addColumn<int>("freeMb");
    QTest::addColumn<int>("daysBefore");     // the latest recording's age
    QTest::addColumn<int>("daysLeft");       // the forecast
    QTest::addColumn<Thresholds::Status>("expected");

    using S = Thresholds::Status;
    // An empty INI has no sections at all, so every limit keeps its default.
    const QByteArray none;
    // A section whose name starts with "Schwellen" is one of them or named as malformed (below).
    const QByteArray other("[DB]\nProvider=x\n[Grenzwerte]\nWarnung=90 %\n");
    // A missing section gives today's colours: 20 % and 10 %.
    QTest::newRow("defaults: 25 %") << none << "pc1" << "C" << 1000 << 250 << 0 << noDecline << S::Ok;
    // 199 of 1000 MB is 19.9 %, which is below the default warning level of 20 %.
    QTest::newRow("defaults: 19.9 %") << none << "pc1" << "C" << 1000 << 199 << 0 << noDecline << S::Warning;
    QTest::newRow("defaults: 9.9 %") << none << "pc1" << "C" << 1000 << 99 << 0 << noDecline << S::Critical;
    // Exactly 10 % is still only a warning, so a drive becomes critical only strictly below the
    // level.
    QTest::newRow("defaults: exactly 10 %") << none << "pc1" << "C" << 1000 << 100 << 0 << noDecline << S::Warning;
    QTest::newRow("other sections only") << other << "pc1" << "C" << 1000 << 250 << 0 << noDecline << S::Ok;
    // With a capacity of 0 no share can be taken, and the drive counts as Ok rather than critical.
    QTest::newRow("no capacity: no share") << none << "pc1" << "C" << 0 << 0 << 0 << noDecline << S::Ok;

    // Both the decimal comma in "12,5%" and the missing blank before % must be accepted.
    const QByteArray percent("[Schwellen]\nWarnung=30 %\nKritisch=12,5%\n");
    QTest::newRow("% only: 25 %") << percent << "pc1" << "C" << 1000 << 250 << 0 << noDecline << S::Warning;
    // 120 of 1000 is 12 %, below 12.5 %.
    QTest::newRow("% only: 12 %") << percent << "pc1" << "C" << 1000 << 120 << 0 << noDecline << S::Critical;

    // Both must hold: a 100 TB volume at 15 % has 15 TB free.
    const QByteArray amount("[Schwellen]\nWarnung=20 %; 50000 MB\nKritisch = 10 % ; 20000 mb\n");
    // The share is only 15 %, but 15,000,000 MB is above 50000 MB, so the warning does not hold.
    QTest::newRow("% and MB: big volume at 15 %") << amount << "pc1" << "C" << 100000000 << 15000000 << 0
                                                   << noDecline << S::Ok;
    // 30000 of 200000 is 15 %, below 20 % and below 50000 MB. It is not critical, because 15 % is
    // above 10 %.
    QTest::newRow("% and MB: both below") << amount << "pc1" << "C" << 200000 << 30000 << 0 << noDecline
                                          << S::Warning;
    // 14000 of 150000 is about 9.3 %, and 14000 MB is below 20000 MB, so both critical conditions
    // hold.
    QTest::newRow("% and MB: critical") << amount << "pc1" << "C" << 150000 << 14000 << 0 << noDecline
                                        << S::Critical;
    // 900 MB is below both amounts, but a 90 % share fails the percent condition.
    QTest::newRow("% and MB: little, but a large share") << amount << "pc1" << "C" << 1000 << 900 << 0
                                                          << noDecline << S::Ok;

    // The section names differ in case from the machine and letter looked up, so matching must
    // ignore case.
    const QByteArray levels("[Schwellen]\nWarnung=20 %\n"
                            "[Schwellen PC1]\nWarnung=50 %\n"
                            "[schwellen pc1:d]\nWarnung=5 %\nKritisch=2 %\n");
    // The machine's 50 % warning applies: 400 of 1000 is 40 %.
    QTest::newRow("machine beats general") << levels << "PC1" << "C" << 1000 << 400 << 0 << noDecline
                                           << S::Warning;
    QTest::newRow("another machine: general") << levels << "PC2" << "C" << 1000 << 400 << 0 << noDecline << S::Ok;
    // The drive's own 5 % replaces the machine's 50 %, so 40 % free is Ok.
    QTest::newRow("drive beats machine") << levels << "PC1" << "D" << 1000 << 400 << 0 << noDecline << S::Ok;
    // 19 of 1000 is 1.9 %, below the drive section's 2 %.
    QTest::newRow("drive section's critical") << levels << "pc1" << "d" << 1000 << 19 << 0 << noDecline
                                              << S::Critical;
    // The drive section sets only Tage, so Kritisch=50 % is taken from the machine section, and 40
    // % is critical.
    QTest::newRow("machine's key where the drive has none") << QByteArray("[Schwellen PC1]\nKritisch=50 %\n"
                                                                          "[Schwellen PC1:D]\nTage=1\n")
                                                            << "PC1" << "D" << 1000 << 400 << 0 << noDecline
                                                            << S::Critical;

    // The forecast: Tage=14, TageKritisch=3 by default.
    QTest::newRow("forecast: 15 days") << none << "pc1" << "C" << 1000 << 500 << 0 << 15 << S::Ok;
    // Fourteen days left already warns, so the Tage limit includes its own value. The same goes
    // for 3 days and TageKritisch.
    QTest::newRow("forecast: 14 days") << none << "pc1" << "C" << 1000 << 500 << 0 << 14 << S::Warning;
    QTest::newRow("forecast: 4 days") << none << "pc1" << "C" << 1000 << 500 << 0 << 4 << S::Warning;
    QTest::newRow("forecast: 3 days") << none << "pc1" << "C" << 1000 << 500 << 0 << 3 << S::Critical;
    QTest::newRow("forecast: already full") << none << "pc1" << "C" << 1000 << 500 << 0 << alreadyFull
                                            << S::Critical;
    // Tage=30 widens the forecast warning, and TageKritisch=0 leaves no forecast-critical case in
    // the two rows below.
    const QByteArray days("[Schwellen]\nTage=30\nTageKritisch=0\n");
    QTest::newRow("forecast: Tage=30, 20 days") << days << "pc1" << "C" << 1000 << 500 << 0 << 20 << S::Warning;
    // One day left is not below TageKritisch=0, so the drive only warns.
    QTest::newRow("forecast: TageKritisch=0, 1 day") << days << "pc1" << "C" << 1000 << 500 << 0 << 1
                                                     << S::Warning;

    // Stale: more than Alter=2 days before the reference day.
    QTest::newRow("stale: 2 days") << none << "pc1" << "C" << 1000 << 500 << 2 << noDecline << S::Ok;
    // A recording three days old is past Alter=2, so the drive is stale.
    QTest::newRow("stale: 3 days") << none << "pc1" << "C" << 1000 << 500 << 3 << noDecline << S::Stale;
    // Alter=7 in the machine section lets a recording seven days old count as fresh.
    QTest::newRow("stale: Alter=7") << QByteArray("[Schwellen PC1]\nAlter=7\n") << "pc1" << "C" << 1000 << 500
                                    << 7 << noDecline << S::Ok;
    // 50 of 1000 is 5 %, below the default 10 %, so critical outranks stale even for a recording
    // 30 days old.
    QTest::newRow("stale but critical") << none << "pc1" << "C" << 1000 << 50 << 30 << noDecline << S::Critical;
}

void TestThresholds::status()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, machine);
    QFETCH(QString, letter);
    QFETCH(int, capacityMb);
    QFETCH(int, freeMb);
    QFETCH(int, daysBefore);
    QFETCH(int, daysLeft);
    QFETCH(Thresholds::Status, expected);

    Thresholds thresholds;
    QVERIFY_THROWS_NO_EXCEPTION(thresholds = Thresholds::fromIni(IniFile::fromBytes(ini)));
    // The row's last field stays nullopt, so no file counts are recorded and only space, age and
    // forecast are judged.
    DayRow latest{machine, referenceDay.addDays(-daysBefore), QTime(6, 0), letter, capacityMb, freeMb, {}, std::nullopt};
    // Every DayRow in this file goes through DayQuery::queryCalcFields before it is judged.
    DayQuery::queryCalcFields(latest);
    const Thresholds::Status status
        = thresholds.limits(machine, letter).status(latest, forecastWith(daysLeft), referenceDay);
    // Comparing the texts makes a failure print status names.
    QCOMPARE(Thresholds::statusText(status), Thresholds::statusText(expected));
}

void TestThresholds::filesJudged_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("freeMb");        // of 1000 MB
    QTest::addColumn<int>("files");         // 0: the file system sets no limit
    QTest::addColumn<int>("filesFree");
    QTest::addColumn<Thresholds::Status>("expected");
    QTest::addColumn<bool>("filesDecide");

    using S = Thresholds::Status;
    const QByteArray none;
    // Dateien=10 %, DateienKritisch=5 % by default.
    QTest::newRow("defaults: no limit") << none << "C" << 500 << 0 << 0 << S::Ok << false;
    QTest::newRow("defaults: 11 %") << none << "C" << 500 << 100 << 11 << S::Ok << false;
    // 9 free of 100 is 9 %, below the default 10 %, so the files decide.
    QTest::newRow("defaults: 9 %") << none << "C" << 500 << 100 << 9 << S::Warning << true;
    QTest::newRow("defaults: 4 %") << none << "C" << 500 << 100 << 4 << S::Critical << true;
    // 900 MB of space is plenty, but with 0 of 64 files free the drive is critical.
    QTest::newRow("defaults: none free, space plenty") << none << "C" << 900 << 64 << 0 << S::Critical << true;
    // 50 MB is 5 % of the space, which is critical and outranks the warning from files, so the
    // files do not decide.
    QTest::newRow("space worse than files") << none << "C" << 50 << 100 << 9 << S::Critical << false;
    // Space at 15 % and files at 9 % both only warn. On that tie the files are named as deciding.
    QTest::newRow("space and files alike") << none << "C" << 150 << 100 << 9 << S::Warning << true;

    const QByteArray percent("[Schwellen]\nDateien=30 %\nDateienKritisch=12,5%\n");
    QTest::newRow("% only: 25 %") << percent << "C" << 500 << 100 << 25 << S::Warning << true;
    QTest::newRow("% only: 12 %") << percent << "C" << 500 << 100 << 12 << S::Critical << true;

    // The count unit is accepted as "Dateien" in either case, and blanks around = and ; are
    // allowed.
    const QByteArray amount("[Schwellen]\nDateien=20 %; 5000 Dateien\nDateienKritisch = 10 % ; 2000 dateien\n");
    // 50000 free is only 5 %, but it is above 5000, so the warning does not hold.
    QTest::newRow("% and count: many files left") << amount << "C" << 500 << 1000000 << 50000 << S::Ok << false;
    // 3000 of 20000 is 15 %, below 20 % and below 5000 files, but above 10 %, so it is only a
    // warning.
    QTest::newRow("% and count: both below") << amount << "C" << 500 << 20000 << 3000 << S::Warning << true;

    const QByteArray drive("[Schwellen]\nDateien=50 %\n[Schwellen PC1:D]\nDateien=1 %\nDateienKritisch=0 %\n");
    QTest::newRow("general section") << drive << "C" << 500 << 100 << 40 << S::Warning << true;
    // 0 free of 100 is 0 %, below 1 %. It is not below DateienKritisch=0 %, so the drive only
    // warns.
    QTest::newRow("drive section") << drive << "D" << 500 << 100 << 0 << S::Warning << true;
}

// A drive's state is the worse of its space and its files; files are judged only where recorded.
void TestThresholds::filesJudged()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, letter);
    QFETCH(int, freeMb);
    QFETCH(int, files);
    QFETCH(int, filesFree);
    QFETCH(Thresholds::Status, expected);
    QFETCH(bool, filesDecide);

    Thresholds thresholds;
    QVERIFY_THROWS_NO_EXCEPTION(thresholds = Thresholds::fromIni(IniFile::fromBytes(ini)));
    DayRow latest{QStringLiteral("pc1"), referenceDay, QTime(6, 0), letter, 1000, freeMb, {}, fileCounts(files, filesFree)};
    DayQuery::queryCalcFields(latest);
    const Thresholds::Limits limits = thresholds.limits(QStringLiteral("PC1"), letter);
    const Forecast forecast = forecastWith(noDecline);
    // The row is built around the status that limits gives, so filesDecide and statusText are
    // checked against that judgement.
    const OverviewRow row{DriveFacts{latest, forecast, 1}, limits, limits.status(latest, forecast, referenceDay)};
    QCOMPARE(Thresholds::statusText(row.status), Thresholds::statusText(expected));
    QCOMPARE(row.filesDecide(), filesDecide);
    // When the files decide, the row's text adds " (Dateien)" to the status name.
    QCOMPARE(row.statusText(), Thresholds::statusText(expected) + (filesDecide ? " (Dateien)" : ""));
}

// Tage= judges the likely day; with byEarlyDay (pruefen --fruehestens) the range's early day.
void TestThresholds::earlyDayJudged()
{
    const Forecast forecast = wideForecast();
    // The test works only if the forecast's early day comes before its likely day. Otherwise both
    // judgements would agree.
    QVERIFY(forecast.earlyDaysLeft() < forecast.daysLeft());
    DayRow latest{QStringLiteral("pc1"), referenceDay, QTime(6, 0), QStringLiteral("C"), 2000, 510, {}, std::nullopt};
    DayQuery::queryCalcFields(latest);
    Thresholds::Limits limits;
    // A zero share with no amount keeps space out of the judgement, so only the forecast can
    // change the status.
    limits.warning = limits.critical = {0.0, std::nullopt};
    // forecastDays is set to exactly the early day's count. Because the Tage limit includes its
    // own value, the early day warns and the later likely day does not.
    limits.forecastDays = forecast.earlyDaysLeft();
    limits.forecastCriticalDays = 0;
    QCOMPARE(Thresholds::statusText(limits.status(latest, forecast, referenceDay)), QStringLiteral("OK"));
    Thresholds::Settings overrides;
    overrides.byEarlyDay = true;
    // With byEarlyDay set, the status is judged by earlyDaysLeft, which equals forecastDays, so
    // the drive warns.
    overrides.applyTo(limits);
    QCOMPARE(Thresholds::statusText(limits.status(latest, forecast, referenceDay)), QStringLiteral("Warnung"));
}

void TestThresholds::malformedValue_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("no number") << QByteArray("[Schwellen]\nWarnung=viel\n") << "Schwellen" << "Warnung" << "viel";
    QTest::newRow("empty, never 0") << QByteArray("[Schwellen]\nKritisch=\n") << "Schwellen" << "Kritisch" << "";
    QTest::newRow("share without %") << QByteArray("[Schwellen]\nWarnung=20\n") << "Schwellen" << "Warnung"
                                     << "20";
    QTest::newRow("over 100 %") << QByteArray("[Schwellen]\nWarnung=120 %\n") << "Schwellen" << "Warnung"
                                << "120 %";
    QTest::newRow("amount in GB") << QByteArray("[Schwellen]\nWarnung=20 %; 50 GB\n") << "Schwellen" << "Warnung"
                                  << "20 %; 50 GB";
    QTest::newRow("files in MB") << QByteArray("[Schwellen]\nDateien=10 %; 50 MB\n") << "Schwellen" << "Dateien"
                                 << "10 %; 50 MB";
    QTest::newRow("files without %") << QByteArray("[Schwellen PC1]\nDateienKritisch=5\n") << "Schwellen PC1"
                                     << "DateienKritisch" << "5";
    QTest::newRow("negative days") << QByteArray("[Schwellen]\nTage=-1\n") << "Schwellen" << "Tage" << "-1";
    QTest::newRow("fractional age") << QByteArray("[Schwellen]\nAlter=2,5\n") << "Schwellen" << "Alter" << "2,5";
    QTest::newRow("in a drive's section") << QByteArray("[Schwellen]\nTage=5\n[Schwellen PC1:C]\nTageKritisch=x\n")
                                          << "Schwellen PC1:C" << "TageKritisch" << "x";
    // An empty value skips the check for a quoted value, because an unknown key has no value to
    // name.
    QTest::newRow("unknown key") << QByteArray("[Schwellen PC1]\nWarnug=20 %\n") << "Schwellen PC1" << "Warnug"
                                 << "";
    // Lines and sections that a reader of key=value lines alone would skip without a word.
    QTest::newRow("line without =") << QByteArray("[Schwellen]\nWarnung 99 %\n") << "Schwellen" << "Warnung 99 %"
                                    << "Warnung 99 %";
    QTest::newRow("colon for =") << QByteArray("[Schwellen PC1]\nWarnung=30 %\nKritisch: 50 %\n") << "Schwellen PC1"
                                 << "Kritisch: 50 %" << "Kritisch: 50 %";
    // For a section name that starts with Schwellen but does not fit, the message is expected to
    // contain the allowed form "[Schwellen NAME]" where a key would stand.
    QTest::newRow("section without the blank") << QByteArray("[SchwellenPC1]\nWarnung=50 %\n") << "SchwellenPC1"
                                               << "[Schwellen NAME]" << "";
    QTest::newRow("a word beginning with Schwellen") << QByteArray("[Schwellenwerte]\nWarnung=90 %\n")
                                                    << "Schwellenwerte" << "[Schwellen NAME]" << "";
    // Drive sections must name exactly one letter after the colon, shown in the message as
    // "[Schwellen NAME:X]".
    QTest::newRow("drive of two letters") << QByteArray("[Schwellen PC1:CD]\nTage=3\n") << "Schwellen PC1:CD"
                                          << "[Schwellen NAME:X]" << "";
    QTest::newRow("drive without a letter") << QByteArray("[Schwellen PC1:]\nTage=3\n") << "Schwellen PC1:"
                                            << "[Schwellen NAME:X]" << "";
}

void TestThresholds::malformedValue()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // thrownMessage gives a null string when nothing is thrown, so a null message means the bad
    // INI was accepted.
    const QString message
        = TestDatabase::thrownMessage([&ini] { Thresholds::fromIni(IniFile::fromBytes(ini)); });
    QVERIFY2(!message.isNull(), "no error");
    QVERIFY2(message.contains(QLatin1Char('[') + section + QLatin1Char(']')), qPrintable(message));
    QVERIFY2(message.contains(key), qPrintable(message));
    // Only a non-empty value is checked for its quotes.
    if (!value.isEmpty())
        QVERIFY2(message.contains(QLatin1Char('"') + value + QLatin1Char('"')), qPrintable(message));
}

// Mistakes in several sections and lines are named together, one line each, in the file's order.
void TestThresholds::everyMistakeAtOnce()
{
    // This holds four mistakes in [Schwellen], [Schwellenwerte] and [Schwellen PC1], plus a valid
    // Kritisch line that must add no line to the message.
    const QByteArray ini("[Schwellen]\nWarnung=viel\nTage=-1\nWarnung 99 %\n"
                         "[Schwellenwerte]\nWarnung=90 %\n"
                         "[Schwellen PC1]\nWarnug=20 %\nKritisch=10 %\n");
    const QString message
        = TestDatabase::thrownMessage([&ini] { Thresholds::fromIni(IniFile::fromBytes(ini)); });
    const QStringList lines = message.split(QLatin1Char('\n'));
    // There are five lines, one for each mistake, so reading must not stop at the first one.
    QCOMPARE(lines.size(), 5);
    // The line without = is expected first, before the two bad values of the same section that
    // stand above it in the file.
    QVERIFY2(lines[0].contains("\"Warnung 99 %\""), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains("\"viel\""), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains("\"-1\""), qPrintable(lines[2]));
    QVERIFY2(lines[3].contains("[Schwellenwerte]"), qPrintable(lines[3]));
    QVERIFY2(lines[4].contains("Warnug") && lines[4].contains("[Schwellen PC1]"), qPrintable(lines[4]));
}

QTEST_GUILESS_MAIN(TestThresholds)
#include "tst_thresholds.moc"
