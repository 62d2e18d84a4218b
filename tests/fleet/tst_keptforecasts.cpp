#include "database.h"
#include "drivefacts.h"
#include "forecastkeeper.h"
#include "overviewquery.h"
#include "testdatabase.h"
#include "transaction.h"

#include <QTest>

#include <functional>

// The forecasts kept in Prognosen: the one kept equals the one a reader computes from the same days, each
// change of the days clears it so that the reader computes again, and a kept forecast of another method is
// not taken.
class TestKeptForecasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptEqualsComputed_data();
    void keptEqualsComputed();
    void changeOfTheDaysClearsIt_data();
    void changeOfTheDaysClearsIt();
    void otherMethodIsIgnored_data() { TestDatabase::addEngineRows(); }
    void otherMethodIsIgnored();
    void keepMissingKeepsEveryDrive_data() { TestDatabase::addEngineRows(); }
    void keepMissingKeepsEveryDrive();
};

namespace {

const QDate lastDay(2026, 12, 10);
constexpr int recordedDays = 60;
constexpr qint64 capacity = 500000;

// The free space of day i (0 the first, recordedDays - 1 the last) of a pattern.
using Pattern = std::function<qint64(int)>;

// Records every day of the pattern for machine "a", drive C, in one transaction as a recording run would,
// and keeps the forecast as the recorder does. Returns the machine's ID.
void recordPattern(Database &database, const Pattern &free, int days = recordedDays)
{
    Transaction run(database);
    database.exec(QStringLiteral("INSERT INTO Server (Server) VALUES ('a')"));
    for (int i = 0; i < days; ++i) {
        database.exec(QStringLiteral("INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei)"
                                     " VALUES (1, ?, ?, 'C', ?, ?)"),
                      {lastDay.addDays(i - days + 1), QTime(6, 0), capacity, free(i)});
    }
    ForecastKeeper(database).keepRecorded(1, {QStringLiteral("C")});
    run.commit();
}

qint64 keptCount(Database &database)
{
    QueryResult result = database.exec(QStringLiteral("SELECT count(*) FROM Prognosen"));
    return result.next() ? result.value(0).toLongLong() : -1;
}

// Everything the readers show of a forecast.
QStringList shown(const DriveFacts &facts)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const auto number = [](const std::optional<int> &n) { return n ? QString::number(*n) : QStringLiteral("-"); };
    return {facts.forecast.text(german), facts.forecast.basisText(german), facts.forecast.toolTip(german),
            facts.fullOnText(), facts.trendText(german), QString::number(int(facts.forecast.outcome())),
            number(facts.daysLeft()), number(facts.earlyDaysLeft()), number(facts.lateDaysLeft()),
            QString::number(facts.forecast.steepestSlope(), 'g', 12),
            QString::number(facts.forecast.flattestSlope(), 'g', 12)};
}

// 30 GB free but for weekly backups from day 3 on, the first 5 GB, each 100 MB more than the one before;
// every fourth (days 3, 31, 59, 87) deletes the older ones as it is written.
qint64 stairs(int day)
{
    qint64 kept = 0;
    const int last = day < 3 ? -1 : (day - 3) / 7;
    for (int backup = last < 0 ? 0 : last - last % 4; backup <= last; ++backup)
        kept += 5000 + 100 * backup;
    return 30000 - kept;
}

QStringList overviewOf(Database &database, OverviewQuery::Path path, const QDate &day = lastDay)
{
    const std::vector<DriveFacts> facts = OverviewQuery(database, path).run(day);
    return facts.empty() ? QStringList() : shown(facts.front());
}

struct Opened
{
    TestDatabase fixture;
    Database database;

    explicit Opened(Database::Engine engine) : fixture(engine) {}
    bool open()
    {
        if (!fixture.isReady())
            return false;
        database.setConnectionString(fixture.connectionString());
        database.setAccess(Database::Access::Write);
        database.open();
        return true;
    }
};

#define OPEN_OR_SKIP(opened)                                                                                     \
    if ((opened).fixture.isUnavailable())                                                                       \
        QSKIP("Kein PostgreSQL-Server für Tests");                                                              \
    QVERIFY2((opened).open(), qPrintable((opened).fixture.problem()))

Pattern falling() { return [](int i) { return qint64(300000 - 2000 * i); }; }

} // namespace

void TestKeptForecasts::keptEqualsComputed_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("words");
    struct Row
    {
        const char *name;
        Pattern pattern;
        int days;
        QString words;    // what the forecast must say of this pattern, so that the row tests its kind
    };
    const QList<Row> patterns = {
        // a steady decline: full on a day
        {"falling", falling(), recordedDays, QStringLiteral("voraussichtlich voll")},
        // no decline
        {"flat", [](int i) { return qint64(300000 + (i % 3) * 10); }, recordedDays, QStringLiteral("kein Rückgang")},
        {"too few", falling(), 3, QStringLiteral("zu wenige Messungen")},
        {"full", [](int i) { return qint64(i < recordedDays - 1 ? 1000 : 0); }, recordedDays,
         QStringLiteral("bereits voll")},
        // a sawtooth of weekly cleanups
        {"sawtooth", [](int i) { return qint64(300000 - 5000 * (i % 7) - 300 * i); }, recordedDays,
         QStringLiteral("herausgerechnet")},
        // one cleanup: the forecast starts anew after it
        {"one cleanup", [](int i) { return qint64(i < 40 ? 200000 - 3000 * i : 400000 - 3000 * (i - 40)); },
         recordedDays, QStringLiteral("seit der Bereinigung")},
        // a change of pace in the last two weeks
        {"pace change", [](int i) { return qint64(i < 46 ? 300000 - 500 * i : 277000 - 6000 * (i - 46)); },
         recordedDays, QStringLiteral("seit dem Wechsel des Tempos")},
        // a spike: a temporary file
        {"spike", [](int i) { return qint64(i == 30 ? 50000 : 300000 - 1500 * i); }, recordedDays,
         QStringLiteral("übergangen")},
        // filling that speeds up: a parabola
        {"accelerating", [](int i) { return qint64(80000 - 100 * i - 10 * i * i); }, 45,
         QStringLiteral("Zunahme beschleunigt sich")},
        {"stairs", stairs, 90, QStringLiteral("Sicherungen: jede Woche")},
        // a slow decline that reaches zero only beyond what the days carry
        {"beyond the horizon", [](int i) { return qint64(300000 - 10 * i); }, recordedDays,
         QStringLiteral("nicht absehbar")},
    };
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        for (const Row &row : patterns) {
            QTest::addRow("%s %s", TestDatabase::engineName(engine), row.name)
                << engine << row.pattern << row.days << row.words;
        }
    }
}

void TestKeptForecasts::keptEqualsComputed()
{
    QFETCH(Database::Engine, engine);
    QFETCH(Pattern, pattern);
    QFETCH(int, days);
    QFETCH(QString, words);
    Opened opened(engine);
    OPEN_OR_SKIP(opened);
    recordPattern(opened.database, pattern, days);
    QCOMPARE(keptCount(opened.database), 1);
    const QStringList kept = overviewOf(opened.database, OverviewQuery::Path::Fastest);
    QVERIFY2(kept.join(QLatin1Char('\n')).contains(words), qPrintable(kept.join(QLatin1Char('\n'))));
    QCOMPARE(kept, overviewOf(opened.database, OverviewQuery::Path::Computed));
    QCOMPARE(kept, overviewOf(opened.database, OverviewQuery::Path::Laufwerke));
}

void TestKeptForecasts::changeOfTheDaysClearsIt_data()
{
    QTest::addColumn<Database::Engine>("engine");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QDate>("referenceDay");
    const QString insert = QStringLiteral(
        "INSERT INTO Laufwerke (ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei) VALUES (1, '%1', '07:00:00', 'C', 500000, %2)");
    const QList<std::tuple<const char *, QString, QDate>> changes = {
        {"insert", insert.arg(lastDay.addDays(1).toString(Qt::ISODate)).arg(0), lastDay.addDays(1)},
        {"late insert", insert.arg(lastDay.addDays(-10).toString(Qt::ISODate)).arg(10), lastDay},
        {"update", QStringLiteral("UPDATE Laufwerke SET Frei = Frei - 90000 WHERE Datum = '%1'")
                       .arg(lastDay.addDays(-5).toString(Qt::ISODate)), lastDay},
        {"delete", QStringLiteral("DELETE FROM Laufwerke WHERE Datum BETWEEN '%1' AND '%2'")
                       .arg(lastDay.addDays(-40).toString(Qt::ISODate), lastDay.addDays(-1).toString(Qt::ISODate)),
         lastDay},
        {"purge", QStringLiteral("DELETE FROM Laufwerke WHERE Datum < '%1'").arg(lastDay.addDays(-8).toString(Qt::ISODate)),
         lastDay},
        {"upgrade", QString(), lastDay},
    };
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL}) {
        for (const auto &[name, sql, day] : changes)
            QTest::addRow("%s %s", TestDatabase::engineName(engine), name) << engine << sql << day;
    }
}

void TestKeptForecasts::changeOfTheDaysClearsIt()
{
    QFETCH(Database::Engine, engine);
    QFETCH(QString, change);
    QFETCH(QDate, referenceDay);
    Opened opened(engine);
    OPEN_OR_SKIP(opened);
    recordPattern(opened.database, falling());
    const QStringList before = overviewOf(opened.database, OverviewQuery::Path::Fastest, referenceDay);
    QCOMPARE(keptCount(opened.database), 1);
    QString output;
    if (change.isEmpty())
        QVERIFY2(opened.fixture.runScript(TestDatabase::schemaScript(engine), output), qPrintable(output));
    else
        QVERIFY2(opened.fixture.runCli(change, output), qPrintable(output));
    QCOMPARE(keptCount(opened.database), 0);
    const QStringList after = overviewOf(opened.database, OverviewQuery::Path::Fastest, referenceDay);
    QCOMPARE(after, overviewOf(opened.database, OverviewQuery::Path::Laufwerke, referenceDay));
    if (!change.isEmpty())
        QVERIFY(after != before);
}

void TestKeptForecasts::otherMethodIsIgnored()
{
    QFETCH(Database::Engine, engine);
    Opened opened(engine);
    OPEN_OR_SKIP(opened);
    recordPattern(opened.database, falling());
    const QStringList computed = overviewOf(opened.database, OverviewQuery::Path::Computed);
    // A kept value of this method is what the reader shows ...
    opened.database.exec(QStringLiteral("UPDATE Prognosen SET Ergebnis = 2"));
    QCOMPARE(overviewOf(opened.database, OverviewQuery::Path::Fastest).value(0), QStringLiteral("bereits voll"));
    // ... one of an older method is not.
    opened.database.exec(QStringLiteral("UPDATE Prognosen SET Methode = ?"), {Forecast::methodVersion - 1});
    QCOMPARE(overviewOf(opened.database, OverviewQuery::Path::Fastest), computed);
}

void TestKeptForecasts::keepMissingKeepsEveryDrive()
{
    QFETCH(Database::Engine, engine);
    Opened opened(engine);
    OPEN_OR_SKIP(opened);
    recordPattern(opened.database, falling());
    opened.database.exec(QStringLiteral("DELETE FROM Prognosen"));
    QCOMPARE(ForecastKeeper(opened.database).keepMissing(), 1);
    QCOMPARE(keptCount(opened.database), 1);
    QCOMPARE(ForecastKeeper(opened.database).keepMissing(), 0);
    QCOMPARE(overviewOf(opened.database, OverviewQuery::Path::Fastest),
             overviewOf(opened.database, OverviewQuery::Path::Computed));
}

QTEST_GUILESS_MAIN(TestKeptForecasts)
#include "tst_keptforecasts.moc"
