/*
 * Tests the engine-specific SQL helpers of SqlDialect against table rows. engineSql turns
 * month/day/year literals between hashes into year-month-day text: a quoted string for SQLite and
 * a DATE literal for PostgreSQL. It leaves anything inside quotes alone. bindable prepares dates
 * and times for binding on each engine, and dateFromValue and timeFromValue read stored values
 * back. Each _data slot declares columns that its matching slot reads with QFETCH, so names and
 * types must agree.
 */
#include "plattwarterror.h"
#include "sqldialect.h"
#include "testdatabase.h"

#include <QtTest>

// The engine-specific rewriting of date literals, and the binding and reading back of dates and times.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void engineSql_data();
    void engineSql();
    void engineSqlRejectsImpossibleDay();
    void bindable_data();
    void bindable();
    void readBackDateAndTime_data();
    void readBackDateAndTime();
};

// The input is month/day/year, so #03/07/2008# is March 7 and becomes '2008-03-07'.
void TestSqlDialect::engineSql_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");

    QTest::newRow("day query")
        << "WHERE (((Laufwerke.Datum)=#03/07/2008#))"
        << "WHERE (((Laufwerke.Datum)='2008-03-07'))" << "WHERE (((Laufwerke.Datum)=DATE '2008-03-07'))";
    QTest::newRow("two literals") << "BETWEEN #12/31/2008# AND #01/01/2009#"
                                  << "BETWEEN '2008-12-31' AND '2009-01-01'"
                                  << "BETWEEN DATE '2008-12-31' AND DATE '2009-01-01'";
    // One-digit parts are padded: 3/7/2008 gives 2008-03-07.
    QTest::newRow("one-digit month and day") << "=#3/7/2008#" << "='2008-03-07'" << "=DATE '2008-03-07'";
    // Hashes inside single-quoted strings or double-quoted names are not literals and stay
    // unchanged.
    QTest::newRow("inside single quotes") << "WHERE x = '#03/07/2008#'" << "WHERE x = '#03/07/2008#'"
                                          << "WHERE x = '#03/07/2008#'";
    QTest::newRow("inside double quotes") << "SELECT 1 AS \"#03/07/2008#\"" << "SELECT 1 AS \"#03/07/2008#\""
                                          << "SELECT 1 AS \"#03/07/2008#\"";
    // The doubled quote keeps the scan inside the string, so only the literal after the closing
    // quote is rewritten.
    QTest::newRow("after a doubled quote") << "'it''s #03/07/2008#', #03/07/2008#"
                                           << "'it''s #03/07/2008#', '2008-03-07'"
                                           << "'it''s #03/07/2008#', DATE '2008-03-07'";
    // A double quote inside single quotes opens no quoted name, so the following literal is still
    // rewritten.
    QTest::newRow("double quote inside single") << "'\"', #03/07/2008#" << "'\"', '2008-03-07'"
                                                << "'\"', DATE '2008-03-07'";
    // A lone hash, empty fields and a two-digit year are not literals.
    QTest::newRow("no literal") << "SELECT 1 # 2, #//#, #03/07/08#" << "SELECT 1 # 2, #//#, #03/07/08#"
                                << "SELECT 1 # 2, #//#, #03/07/08#";
    // 2008 is a leap year, so Feb 29 is accepted, unlike Feb 30 below.
    QTest::newRow("leap day") << "#02/29/2008#" << "'2008-02-29'" << "DATE '2008-02-29'";
}

void TestSqlDialect::engineSql()
{
    QFETCH(QString, text);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgresql);
    QCOMPARE(SqlDialect::engineSql(text, SqlDialect::Engine::SQLite), sqlite);
    QCOMPARE(SqlDialect::engineSql(text, SqlDialect::Engine::PostgreSQL), postgresql);
}

// An impossible day throws rather than passing through, and the message must quote the literal so
// the query text can be found.
void TestSqlDialect::engineSqlRejectsImpossibleDay()
{
    const QString message = TestDatabase::thrownMessage(
        [] { SqlDialect::engineSql(QStringLiteral("WHERE Datum = #02/30/2008#"), SqlDialect::Engine::SQLite); });
    QVERIFY2(message.contains(QStringLiteral("#02/30/2008#")), qPrintable(message));
}

// SQLite gets text for both dates and times. PostgreSQL keeps the QDate but gets times as text. An
// invalid date binds as NULL, and other values pass through unchanged.
void TestSqlDialect::bindable_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("sqlite");
    QTest::addColumn<QVariant>("postgresql");

    QTest::newRow("date") << QVariant(QDate(2008, 3, 7)) << QVariant(QStringLiteral("2008-03-07"))
                          << QVariant(QDate(2008, 3, 7));
    // Milliseconds are cut, not rounded: 13:05:09.756 gives "13:05:09".
    QTest::newRow("time drops milliseconds") << QVariant(QTime(13, 5, 9, 756)) << QVariant(QStringLiteral("13:05:09"))
                                             << QVariant(QStringLiteral("13:05:09"));
    QTest::newRow("midnight") << QVariant(QTime(0, 0)) << QVariant(QStringLiteral("00:00:00"))
                              << QVariant(QStringLiteral("00:00:00"));
    QTest::newRow("invalid date is NULL") << QVariant(QDate()) << QVariant() << QVariant();
    QTest::newRow("integer unchanged") << QVariant(42) << QVariant(42) << QVariant(42);
    QTest::newRow("NULL unchanged") << QVariant() << QVariant() << QVariant();
}

void TestSqlDialect::bindable()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, sqlite);
    QFETCH(QVariant, postgresql);
    QCOMPARE(SqlDialect::bindable(value, SqlDialect::Engine::SQLite), sqlite);
    QCOMPARE(SqlDialect::bindable(value, SqlDialect::Engine::PostgreSQL), postgresql);
}

// Values come as either engine returns them: text or native types. Anything not strictly
// zero-padded, or naming an impossible day or time, reads as a null QDate or QTime.
void TestSqlDialect::readBackDateAndTime_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");

    QTest::newRow("SQLite date text") << QVariant(QStringLiteral("2008-03-07")) << QDate(2008, 3, 7) << QTime();
    QTest::newRow("SQLite time text") << QVariant(QStringLiteral("13:05:09")) << QDate() << QTime(13, 5, 9);
    // A fraction is accepted on reading but dropped: 13:05:09.756 reads as 13:05:09.
    QTest::newRow("time text with fraction") << QVariant(QStringLiteral("13:05:09.756")) << QDate() << QTime(13, 5, 9);
    QTest::newRow("native date") << QVariant(QDate(2008, 3, 7)) << QDate(2008, 3, 7) << QTime();
    QTest::newRow("native time") << QVariant(QTime(13, 5, 9)) << QDate() << QTime(13, 5, 9);
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2008, 3, 7), QTime(13, 5, 9))) << QDate(2008, 3, 7)
                               << QTime(13, 5, 9);
    QTest::newRow("NULL") << QVariant() << QDate() << QTime();
    QTest::newRow("garbage") << QVariant(QStringLiteral("gestern")) << QDate() << QTime();
    QTest::newRow("impossible day") << QVariant(QStringLiteral("2008-02-30")) << QDate() << QTime();
    QTest::newRow("impossible time") << QVariant(QStringLiteral("13:05:60")) << QDate() << QTime();
    QTest::newRow("short month") << QVariant(QStringLiteral("2008-3-07")) << QDate() << QTime();
    QTest::newRow("short minute") << QVariant(QStringLiteral("13:5:09")) << QDate() << QTime();
    QTest::newRow("year 0") << QVariant(QStringLiteral("0000-01-01")) << QDate() << QTime();
    // A time after the date does not stop the date from being read, yet it yields no time.
    QTest::newRow("date text with time") << QVariant(QStringLiteral("2008-03-07T13:05:09")) << QDate(2008, 3, 7)
                                         << QTime();
}

// Both getters run on the same value, so a date text must also give a null time and a time text a
// null date.
void TestSqlDialect::readBackDateAndTime()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QCOMPARE(SqlDialect::dateFromValue(value), date);
    QCOMPARE(SqlDialect::timeFromValue(value), time);
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
