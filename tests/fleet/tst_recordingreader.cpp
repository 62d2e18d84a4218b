#include "drivetabledays.h"
#include "forecast.h"
#include "lastofday.h"
#include "recordingreader.h"
#include "recordings.h"
#include "testdatabase.h"

#include <QMap>
#include <QTest>

namespace {

// The latest day of every drive of the tests below.
const QDate latest(2024, 6, 30);
// A day after every recording: the reads below see every drive.
const QDate afterAll(2100, 1, 1);

// A recording of a test's drive: days before the latest day, time, capacity and free space in MB.
struct Entry
{
    int daysBefore;
    QTime time;
    std::optional<qint64> capacity;
    std::optional<qint64> free;
};
using Entries = QVector<Entry>;

// One recording a day at 06:00 from daysBefore down to the latest day, free space falling by 10 MB a day.
Entries daily(int daysBefore, qint64 capacity)
{
    Entries entries;
    for (int before = daysBefore; before >= 0; --before)
        entries.append({before, QTime(6, 0), capacity, 90000 - 10 * (daysBefore - before)});
    return entries;
}

QString text(const Megabytes &megabytes)
{
    return megabytes ? QString::number(*megabytes) : QStringLiteral("NULL");
}

// A drive's days as "day=capacity/free", separated by blanks.
QString text(const DriveDays &days)
{
    QStringList entries;
    for (const DriveDay &day : days)
        entries.append(day.day.toString(Qt::ISODate) + QLatin1Char('=') + text(day.capacityMb) + QLatin1Char('/')
                       + text(day.freeMb));
    return entries.join(QLatin1Char(' '));
}

QString text(const DayRow &row, const DriveDays &days)
{
    return QStringList{row.server + QLatin1Char(':') + row.letter, row.day.toString(Qt::ISODate),
                       row.time.toString(Qt::ISODate), text(row.capacityMb), text(row.freeMb), text(days)}
        .join(QLatin1Char('|'));
}

// What the schema keeps in Laufwerksstand, drive by drive: the latest recording and every day of Tage.
QStringList keptByTheSchema(Database &database)
{
    QMap<QString, QString> drives;
    DriveDays days;
    RecordingReader(database).driveTableRows(afterAll, RecordingReader::KeptForecasts::Ignored, [&](const RecordingReader::DriveRow &row) {
        row.days(QDate(1900, 1, 1), days);
        drives.insert(row.latest.server + QLatin1Char(':') + row.latest.letter, text(row.latest, days));
    });
    return drives.values();
}

// The same from Laufwerke as the programs read it: the last of each drive's latest day (LastOfDay), and the
// days of the window of Forecast::windowDays up to it.
QStringList readFromLaufwerke(Database &database)
{
    const RecordingReader reader(database);
    QMap<QString, DayRow> latestOf;
    reader.latestRecordings(afterAll, [&latestOf](const RecordingReader::DriveRow &row) {
        const QString drive = row.latest.server + QLatin1Char(':') + row.latest.letter;
        const auto found = latestOf.constFind(drive);
        if (found == latestOf.cend() || LastOfDay::replaces(row.latest, *found))
            latestOf.insert(drive, row.latest);
    });
    QStringList drives;
    for (const DayRow &row : latestOf) {
        const DriveDays days = reader.driveDays(row.server, row.letter,
                                                row.day.addDays(1 - Forecast::windowDays), row.day);
        drives.append(text(row, days));
    }
    return drives;
}

} // namespace

Q_DECLARE_METATYPE(Entries)

// The one reader of recordings against what the schemas keep: the window of days of Laufwerksstand is
// Forecast's, the text of its column Tage reads back as written, and the day's last recording is the same
// in the schemas and in the programs.
class TestRecordingReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowOfTheSchema_data() { TestDatabase::addEngineRows(); }
    void windowOfTheSchema();
    void changesAtTheWindowsEdge_data() { TestDatabase::addEngineRows(); }
    void changesAtTheWindowsEdge();
    void daysAsTheSchemaWritesThem_data();
    void daysAsTheSchemaWritesThem();
    void daysOfTheText_data();
    void daysOfTheText();
    void lastOfDay_data();
    void lastOfDay();
};

// The installed schema keeps Forecast::windowDays days: its window says so, and so does what it keeps.
void TestRecordingReader::windowOfTheSchema()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QString output;
    QVERIFY2(fixture.runCli(QStringLiteral("SELECT AnzahlTage FROM Laufwerksstand_Fenster"), output),
             qPrintable(output));
    QCOMPARE(output, QString::number(Forecast::windowDays));

    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("pc1", "C", latest.addDays(-Forecast::windowDays - 9), latest, 1000, 900, -1));
    QStringList kept;
    QVERIFY_THROWS_NO_EXCEPTION(kept = keptByTheSchema(db));
    QCOMPARE(kept.size(), 1);
    const QStringList days = kept.first().section(QLatin1Char('|'), 5).split(QLatin1Char(' '));
    QCOMPARE(days.size(), Forecast::windowDays);
    QVERIFY2(days.first().startsWith(latest.addDays(1 - Forecast::windowDays).toString(Qt::ISODate)),
             qPrintable(days.first()));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(kept, readFromLaufwerke(db)));
}

// Recordings and deletions on the window's first day reach Laufwerksstand, those of the day before do not.
void TestRecordingReader::changesAtTheWindowsEdge()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION(recordings.addDaily("pc1", "C", latest.addDays(-Forecast::windowDays - 9), latest, 1000, 900, -1));
    const QDate first = latest.addDays(1 - Forecast::windowDays);
    const auto firstKept = [&db] {
        return keptByTheSchema(db).first().section(QLatin1Char('|'), 5).section(QLatin1Char(' '), 0, 0);
    };
    const QString day = QStringLiteral("Datum = '%1'");
    const QString deleteOn = QStringLiteral("DELETE FROM Laufwerke WHERE ") + day;
    QString output;

    QVERIFY_THROWS_NO_EXCEPTION(recordings.add("pc1", "C", first, QTime(18, 0), 1000, 5));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(firstKept(), first.toString(Qt::ISODate) + QStringLiteral("=1000/5")));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(keptByTheSchema(db), readFromLaufwerke(db)));

    QVERIFY_THROWS_NO_EXCEPTION(recordings.add("pc1", "C", first.addDays(-1), QTime(18, 0), 1000, 4));
    QVERIFY2(fixture.runCli(deleteOn.arg(first.addDays(-2).toString(Qt::ISODate)), output), qPrintable(output));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(firstKept(), first.toString(Qt::ISODate) + QStringLiteral("=1000/5")));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(keptByTheSchema(db), readFromLaufwerke(db)));

    QVERIFY2(fixture.runCli(deleteOn.arg(first.toString(Qt::ISODate)), output), qPrintable(output));
    QVERIFY_THROWS_NO_EXCEPTION(QVERIFY(firstKept().startsWith(first.addDays(1).toString(Qt::ISODate))));
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(keptByTheSchema(db), readFromLaufwerke(db)));
}

void TestRecordingReader::daysAsTheSchemaWritesThem_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<Entries>("entries");
    const Entries capacities = {{4, QTime(6, 0), 100, 10}, {3, QTime(6, 0), 200, 10}, {2, QTime(6, 0), 100, 10},
                                {1, QTime(6, 0), 100, 10}, {0, QTime(6, 0), std::nullopt, 10}};
    Entries sparse;
    for (int before = 200; before >= 0; before -= 7)
        sparse.append({before, QTime(6, 0), 5000, 4000 - before});
    // The capacity changes the day before the window: its first entry still names it.
    Entries longer = daily(Forecast::windowDays + 30, 2000);
    for (Entry &entry : longer)
        entry.capacity = entry.daysBefore >= Forecast::windowDays ? 1000 : 2000;
    const struct
    {
        const char *name;
        Entries entries;
    } rows[] = {
        {"one recording", {{0, QTime(6, 0), 1000, 500}}},
        {"a day's later recording stored first",
         {{1, QTime(18, 30), 1000, 300}, {1, QTime(6, 0), 1000, 310}, {0, QTime(6, 0), 1000, 290},
          {0, QTime(23, 59, 59), 1000, 280}, {0, QTime(0, 0), 1000, 270}}},
        {"NULL values", {{3, QTime(6, 0), std::nullopt, std::nullopt}, {2, QTime(6, 0), 100, std::nullopt},
                         {1, QTime(6, 0), std::nullopt, 50}, {0, QTime(6, 0), std::nullopt, std::nullopt}}},
        {"capacity back and forth", capacities},
        {"a recording a week", sparse},
        {"longer than the window", longer},
        {"above 2 PB", {{1, QTime(6, 0), 3000000000, 2900000000}, {0, QTime(6, 0), 3000000000, 2899000000}}},
    };
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        for (const auto &row : rows)
            QTest::addRow("%s, %s", TestDatabase::engineName(engine), row.name) << engine << row.entries;
    }
}

// Each schema's Tage, read by the one parser, holds the days that the programs read from Laufwerke.
void TestRecordingReader::daysAsTheSchemaWritesThem()
{
    PLATTWART_OPEN_TEST_DATABASE(fixture, db);
    QFETCH(Entries, entries);
    Recordings recordings(db);
    QVERIFY_THROWS_NO_EXCEPTION({
        for (const Entry &entry : entries)
            recordings.add("pc1", "C", latest.addDays(-entry.daysBefore), entry.time, entry.capacity, entry.free);
        // Another drive of the machine and the same letter of another machine, each with a day of its own.
        recordings.addDaily("pc1", "D", latest.addDays(-3), latest.addDays(-1), 700, 600, -1);
        recordings.addDaily("pc2", "C", latest.addDays(-2), latest.addDays(1), 800, 500, -2);
    });
    QStringList kept;
    QVERIFY_THROWS_NO_EXCEPTION(kept = keptByTheSchema(db));
    QCOMPARE(kept.size(), 3);
    QVERIFY_THROWS_NO_EXCEPTION(QCOMPARE(kept, readFromLaufwerke(db)));
}

void TestRecordingReader::daysOfTheText_data()
{
    QTest::addColumn<QByteArray>("days");
    QTest::addColumn<int>("firstDayBefore");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << 90 << QString();
    QTest::newRow("one entry") << QByteArray("0:500:1000") << 90 << QStringLiteral("2024-06-30=1000/500");
    QTest::newRow("capacity carried on")
        << QByteArray("2:10:100 1:9 0:8") << 90
        << QStringLiteral("2024-06-28=100/10 2024-06-29=100/9 2024-06-30=100/8");
    QTest::newRow("empty values are NULL")
        << QByteArray("2::100 1:5: 0:") << 90
        << QStringLiteral("2024-06-28=100/NULL 2024-06-29=NULL/5 2024-06-30=NULL/NULL");
    QTest::newRow("no capacity before the first")
        << QByteArray("1:5 0:6") << 90 << QStringLiteral("2024-06-29=NULL/5 2024-06-30=NULL/6");
    QTest::newRow("days before the first day give their capacity")
        << QByteArray("5:10:100 3:9:200 0:8") << 2 << QStringLiteral("2024-06-30=200/8");
    QTest::newRow("the first day itself") << QByteArray("3:9:200 2:8") << 2 << QStringLiteral("2024-06-28=200/8");
    QTest::newRow("signs and 64 bits")
        << QByteArray("1:-5:3000000000 0:2871000000") << 90
        << QStringLiteral("2024-06-29=3000000000/-5 2024-06-30=3000000000/2871000000");
    QTest::newRow("a malformed entry ends the list")
        << QByteArray("2:10:100 x:1 0:8") << 90 << QStringLiteral("2024-06-28=100/10");
    QTest::newRow("a missing separator ends the list")
        << QByteArray("2:10:100;1:9") << 90 << QStringLiteral("2024-06-28=100/10");
}

// The one parser of Tage: entries oldest first, "days before:free[:capacity]".
void TestRecordingReader::daysOfTheText()
{
    QFETCH(QByteArray, days);
    QFETCH(int, firstDayBefore);
    QFETCH(QString, expected);
    DriveDays parsed;
    drivetabledays::parse(days, latest, latest.addDays(-firstDayBefore), parsed);
    QCOMPARE(text(parsed), expected);
}

void TestRecordingReader::lastOfDay_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("expected");

    QTest::newRow("in the order of the days")
        << Entries{{2, QTime(6, 0), 1, 1}, {1, QTime(6, 0), 1, 2}, {0, QTime(6, 0), 1, 3}}
        << QStringLiteral("2024-06-28=1/1 2024-06-29=1/2 2024-06-30=1/3");
    QTest::newRow("days out of order, each in its place")
        << Entries{{0, QTime(6, 0), 1, 3}, {2, QTime(6, 0), 1, 1}, {1, QTime(6, 0), 1, 2}, {5, QTime(6, 0), 1, 0}}
        << QStringLiteral("2024-06-25=1/0 2024-06-28=1/1 2024-06-29=1/2 2024-06-30=1/3");
    QTest::newRow("a later time replaces")
        << Entries{{0, QTime(6, 0), 1, 3}, {0, QTime(18, 0), 1, 4}} << QStringLiteral("2024-06-30=1/4");
    QTest::newRow("an earlier time does not")
        << Entries{{0, QTime(18, 0), 1, 4}, {0, QTime(6, 0), 1, 3}} << QStringLiteral("2024-06-30=1/4");
    QTest::newRow("of two at one time the first stays")
        << Entries{{0, QTime(6, 0), 1, 3}, {0, QTime(6, 0), 1, 4}} << QStringLiteral("2024-06-30=1/3");
    QTest::newRow("a later time of an earlier day")
        << Entries{{1, QTime(6, 0), 1, 1}, {0, QTime(6, 0), 1, 3}, {1, QTime(7, 0), std::nullopt, std::nullopt}}
        << QStringLiteral("2024-06-29=NULL/NULL 2024-06-30=1/3");
}

void TestRecordingReader::lastOfDay()
{
    QFETCH(Entries, entries);
    QFETCH(QString, expected);
    LastOfDay days;
    for (const Entry &entry : entries)
        days.add(DriveDay{latest.addDays(-entry.daysBefore), entry.capacity, entry.free}, entry.time);
    QCOMPARE(text(days.days()), expected);
}

QTEST_GUILESS_MAIN(TestRecordingReader)
#include "tst_recordingreader.moc"
