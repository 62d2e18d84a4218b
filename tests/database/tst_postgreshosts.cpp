/*
 * Checks postgreshosts::normalize, which takes a settings hash with optional host, hostaddr and
 * port entries. It either rewrites host and port into trimmed comma lists and returns the number
 * of servers, or throws DatabaseError with a German message. settingsOf builds each hash from a
 * data row, with "-" standing for an absent key, and always adds a dbname that must come through
 * untouched. On success the resulting host and port are read back through shown(), which again
 * writes an absent key as "-". On failure only a fragment of the message is checked.
 */
#include "plattwarterror.h"
#include "postgreshosts.h"

#include <QtTest>

// The server list of a PostgreSQL connection string: several hosts, their ports, and what libpq is given.
class TestPostgresHosts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalize_data();
    void normalize();
};

namespace {

// "-" for a setting that is absent.
QHash<QString, QString> settingsOf(const QString &host, const QString &hostAddr, const QString &port)
{
    // dbname is set in every case so that a rewrite dropping unrelated keys would show up.
    QHash<QString, QString> settings{{QStringLiteral("dbname"), QStringLiteral("plattwart")}};
    // The values bind by reference to the parameters, which outlive the loop.
    const std::pair<QString, const QString &> given[] = {
        {QStringLiteral("host"), host}, {QStringLiteral("hostaddr"), hostAddr}, {QStringLiteral("port"), port}};
    for (const auto &[keyword, value] : given) {
        // Only exactly "-" counts as absent; " " and "" are inserted and left for normalize to
        // judge.
        if (value != QLatin1String("-"))
            settings.insert(keyword, value);
    }
    return settings;
}

QString shown(const QHash<QString, QString> &settings, const QString &keyword)
{
    // Lets the expected columns tell a removed or absent key ("-") apart from one set to an empty
    // string.
    return settings.value(keyword, QStringLiteral("-"));
}

} // namespace

void TestPostgresHosts::normalize_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("hostAddr");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expectedHost");      // what libpq gets, "-" for nothing
    QTest::addColumn<QString>("expectedPort");
    QTest::addColumn<int>("servers");
    QTest::addColumn<QString>("error");             // part of the German message; empty where none

    QTest::newRow("one host, one port") << "db1" << "-" << "5432" << "db1" << "5432" << 1 << "";
    // No host, address or port still counts as one server, the default one.
    QTest::newRow("nothing named") << "-" << "-" << "-" << "-" << "-" << 1 << "";
    // A host of only blanks is dropped, leaving host absent.
    QTest::newRow("empty host: the default") << " " << "-" << "-" << "-" << "-" << 1 << "";
    QTest::newRow("port without host") << "-" << "-" << "5433" << "-" << "5433" << 1 << "";
    // A single port is kept as it is and serves every host.
    QTest::newRow("two hosts, one port for both") << "db1,db2" << "-" << "5432" << "db1,db2" << "5432" << 2 << "";
    QTest::newRow("two hosts, a port each") << "db1,db2" << "-" << "5432,5433" << "db1,db2" << "5432,5433" << 2 << "";
    QTest::newRow("blanks around the entries") << " db1 , db2 " << "-" << " 5432 , 5433 " << "db1,db2" << "5432,5433"
                                               << 2 << "";
    QTest::newRow("three hosts, no port") << "db1,db2,db3" << "-" << "-" << "db1,db2,db3" << "-" << 3 << "";
    // Ports are rewritten as plain decimal numbers: "+5432" becomes 5432 and "05433" becomes 5433.
    QTest::newRow("ports as plain numbers") << "db1,db2" << "-" << "+5432,05433" << "db1,db2" << "5432,5433" << 2 << "";
    QTest::newRow("addresses with their hosts") << "db1,db2" << "10.0.0.1,10.0.0.2" << "5432,5433" << "db1,db2"
                                                << "5432,5433" << 2 << "";
    // With no host, the server count comes from the address list and host stays absent.
    QTest::newRow("addresses alone") << "-" << "10.0.0.1,10.0.0.2" << "5432,5433" << "-" << "5432,5433" << 2 << "";

    // In error rows the expected host and port are never read, because the test returns after
    // checking the message.
    QTest::newRow("more ports than hosts") << "db1,db2" << "-" << "5432,5433,5434" << "" << "" << 0
                                           << "nennt 2 Server, aber 3 Ports";
    QTest::newRow("two ports, one host") << "db1" << "-" << "55520,55521" << "" << "" << 0 << "nennt 1 Server, aber 2 Ports";
    // Without a host there is one server, so two ports are still too many.
    QTest::newRow("two ports, no host") << "-" << "-" << "5432,5433" << "" << "" << 0 << "aber 2 Ports";
    QTest::newRow("addresses do not match") << "db1,db2" << "10.0.0.1" << "-" << "" << "" << 0
                                            << "verschieden viele Einträge (2 und 1)";
    // An empty entry inside the list, as opposed to the trailing comma in the next row; the
    // message quotes the whole list.
    QTest::newRow("empty host entry") << "db1,,db2" << "-" << "-" << "" << "" << 0 << "„db1,,db2“";
    QTest::newRow("trailing comma") << "db1,db2," << "-" << "-" << "" << "" << 0 << "leeren Eintrag";
    // A port key that is present but empty is rejected, whereas an absent port is accepted.
    QTest::newRow("empty port") << "db1" << "-" << "" << "" << "" << 0 << "Die Portnummer „“ ist ungültig.";
    QTest::newRow("empty port entry") << "db1,db2" << "-" << "5432," << "" << "" << 0 << "Die Portnummer „“ ist ungültig.";
    // Valid ports run from 1 to 65535, so 0 and 65536 both fail.
    QTest::newRow("port zero") << "db1,db2" << "-" << "5432,0" << "" << "" << 0 << "„0“ ist ungültig";
    QTest::newRow("port too large") << "db1,db2" << "-" << "65536,5432" << "" << "" << 0 << "„65536“ ist ungültig";
    QTest::newRow("port as a word") << "db1" << "-" << "fünf" << "" << "" << 0 << "„fünf“ ist ungültig";
    QTest::newRow("port with a fraction") << "db1" << "-" << "5432.5" << "" << "" << 0 << "„5432.5“ ist ungültig";
    // What would start another libpq setting if it reached the conninfo as written.
    QTest::newRow("port with a further setting") << "db1" << "-" << "5432 dbname=postgres" << "" << "" << 0
                                                 << "„5432 dbname=postgres“ ist ungültig";
    // Each list entry is checked on its own, so the message quotes only the second entry, "5433'
    // host='evil".
    QTest::newRow("port list with a quote") << "db1,db2" << "-" << "5432,5433' host='evil" << "" << "" << 0
                                            << "„5433' host='evil“ ist ungültig";
    QTest::newRow("port list with a keyword") << "db1,db2" << "-" << "5432,port=5433" << "" << "" << 0
                                              << "„port=5433“ ist ungültig";
    // A host is a name, not a setting: it stays one entry of the list, for the conninfo's quoting to keep.
    QTest::newRow("host with a further setting") << "db1' sslmode='disable,db2" << "-" << "-"
                                                 << "db1' sslmode='disable,db2" << "-" << 2 << "";
}

void TestPostgresHosts::normalize()
{
    QFETCH(QString, host);
    QFETCH(QString, hostAddr);
    QFETCH(QString, port);
    QFETCH(QString, expectedHost);
    QFETCH(QString, expectedPort);
    QFETCH(int, servers);
    QFETCH(QString, error);

    QHash<QString, QString> settings = settingsOf(host, hostAddr, port);
    int counted = 0;
    QString message;
    try {
        // counted stays 0 when normalize throws.
        counted = postgreshosts::normalize(settings);
    } catch (const DatabaseError &failure) {
        message = failure.message();
    }
    // Error rows stop here, so settings may be left in any state after a throw.
    if (!error.isEmpty()) {
        QVERIFY2(message.contains(error), qPrintable(message));
        return;
    }
    // A success row must not throw at all.
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(counted, servers);
    QCOMPARE(shown(settings, QStringLiteral("host")), expectedHost);
    QCOMPARE(shown(settings, QStringLiteral("port")), expectedPort);
    QCOMPARE(settings.value(QStringLiteral("dbname")), QStringLiteral("plattwart"));
}

QTEST_GUILESS_MAIN(TestPostgresHosts)
#include "tst_postgreshosts.moc"
