/*
 * Checks ConnectionString, the parser of 'Key=value;...' text, through its public functions. The
 * tests cover lookups after parse, the German errors for broken text, and a toString that parse
 * reads back unchanged. They also cover the two ways of hiding passwords: redacted works on raw
 * text, and hideSecrets works on any message, given the parsed values. keySpellings holds
 * Database::libpqKeyword and ConnectionString::isSecretKey to one rule for how a key may be
 * spelled. No database is needed here.
 */
#include "connectionstring.h"
#include "database.h"
#include "plattwarterror.h"
#include "testdatabase.h"

#include <QtTest>

class TestConnectionString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void value_data();
    void value();
    void brokenText_data();
    void brokenText();
    void toStringParsesBack_data();
    void toStringParsesBack();
    void redacted_data();
    void redacted();
    void hideSecrets();
    void keySpellings_data();
    void keySpellings();
};

void TestConnectionString::value_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Provider=SQLite;Data Source=plattwart.db" << "Data Source" << "plattwart.db";
    // Case is ignored both in the text's key and in the key asked for.
    QTest::newRow("key case") << "provider=SQLite" << "PROVIDER" << "SQLite";
    // Blanks around keys and values are dropped; blanks inside a value stay.
    QTest::newRow("blanks dropped") << "  Provider = SQLite ;  Data Source =  a b.db  " << "data source" << "a b.db";
    // A run of blanks inside a key still matches a single blank.
    QTest::newRow("blanks inside a key") << "User  ID=admin" << "User ID" << "admin";
    QTest::newRow("double quotes hold ;") << "Password=\"a;b\";Host=x" << "Password" << "a;b";
    QTest::newRow("single quotes hold ;") << "Password='a;b' ;Host=x" << "password" << "a;b";
    // Quotes keep the blanks at the edges of a value.
    QTest::newRow("blanks inside quotes stay") << "Data Source=\" x.db \"" << "Data Source" << " x.db ";
    QTest::newRow("other quote inside") << "Password=\"it's\"" << "Password" << "it's";
    // Inside double quotes, a doubled quote stands for one quote character.
    QTest::newRow("doubled quote") << "Password=\"say \"\"hi\"\"\"" << "Password" << "say \"hi\"";
    // Quotes count only at the start of a value; later in the value they are plain characters.
    QTest::newRow("quote inside unquoted value") << "Password=ab\"c" << "Password" << "ab\"c";
    // Only the first '=' splits key from value.
    QTest::newRow("equals in value") << "Options=-c a=b" << "Options" << "-c a=b";
    // An empty value and a missing key both give an empty string, so value alone cannot tell them
    // apart.
    QTest::newRow("empty value") << "Password=;Host=x" << "Password" << "";
    QTest::newRow("missing key") << "Provider=SQLite" << "Data Source" << "";
    // A repeated key, in any case, keeps its last value.
    QTest::newRow("last of two counts") << "Host=a;host=b" << "Host" << "b";
    QTest::newRow("empty parts skipped") << ";;Provider=SQLite;;" << "Provider" << "SQLite";
    QTest::newRow("empty text") << "" << "Provider" << "";
}

void TestConnectionString::value()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ConnectionString settings;
    // parse must accept every row; a throw fails the row here, before the compare.
    QVERIFY_THROWS_NO_EXCEPTION(settings = ConnectionString::parse(text));
    QCOMPARE(settings.value(key), expected);
}

void TestConnectionString::brokenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // part of the German message

    // Each broken row contains 'geheim', so brokenText can check that the error never quotes the
    // text it failed on.
    QTest::newRow("unclosed double quote") << "Provider=PostgreSQL;Password=\"geheim;Host=x" << "nicht geschlossen";
    QTest::newRow("unclosed single quote") << "Password='geheim" << "nicht geschlossen";
    // Text between a closing quote and the next ';' is an error; it is not added to the value.
    QTest::newRow("text after quote") << "Password=\"geheim\"x;Host=a" << "weiterer Text";
    // '*', the value readProvider gives when no provider is named, is not a key=value pair.
    QTest::newRow("star") << "*" << "Schlüssel=Wert";
    QTest::newRow("part without =") << "Provider=SQLite;geheim" << "Schlüssel=Wert";
    // An empty key is refused.
    QTest::newRow("no key") << "=SQLite" << "Name der Angabe";
}

void TestConnectionString::brokenText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString message = TestDatabase::thrownMessage([&] { ConnectionString::parse(text); });
    QVERIFY2(!message.isNull(), "no error");
    QVERIFY2(message.contains(expected), qPrintable(message));
    // In the unclosed-quote rows, the rest of the text becomes part of the password, and the
    // message must still leave it out.
    QVERIFY2(!message.contains(QStringLiteral("geheim")), qPrintable(message));
}

void TestConnectionString::toStringParsesBack_data()
{
    QTest::addColumn<QString>("value");

    // toString has to quote only where needed, so that parse returns each of these values
    // unchanged.
    QTest::newRow("plain") << "plattwart.db";
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("both quotes") << "it's \"x\"";
    // Outer blanks survive only if toString quotes them, because parse drops them from unquoted
    // values.
    QTest::newRow("outer blanks") << "  x  ";
    QTest::newRow("path with blanks") << "/srv/plattwart daten/p.db";
}

void TestConnectionString::toStringParsesBack()
{
    QFETCH(QString, value);
    ConnectionString settings;
    settings.setValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    settings.setValue(QStringLiteral("Data Source"), value);
    const ConnectionString again = ConnectionString::parse(settings.toString());
    QCOMPARE(again.value(QStringLiteral("Data Source")), value);
    // provider() gives the value stored under Provider.
    QCOMPARE(again.provider(), QStringLiteral("SQLite"));
}

void TestConnectionString::redacted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // redacted does not need text that parses: the unclosed-quote row and the '*' row would fail
    // in parse.
    QTest::newRow("password")
        << "Provider=PostgreSQL;User ID=a;Password=geheim;Host=h" << "Provider=PostgreSQL;User ID=a;Password=***;Host=h";
    QTest::newRow("pwd in any case") << "PWD=geheim" << "PWD=***";
    QTest::newRow("ssl password") << "SSL Password=geheim" << "SSL Password=***";
    QTest::newRow("quoted with ;") << "Password=\"gehe;im\";Host=h" << "Password=***;Host=h";
    // With an unclosed quote, everything up to the end is hidden as the password.
    QTest::newRow("unclosed quote") << "Host=h;Password=\"gehe;im" << "Host=h;Password=***";
    // The piece 'heim' after the unquoted ';' is hidden too; it is not shown as a part of its own.
    QTest::newRow("unquoted ; in password") << "Password=ge;heim;Host=h" << "Password=***;Host=h";
    // Every secret key is hidden, not only the first.
    QTest::newRow("two passwords") << "Password=geheim;Pwd=geheim2" << "Password=***;Pwd=***";
    QTest::newRow("no password") << "Provider=SQLite;Data Source=x.db" << "Provider=SQLite;Data Source=x.db";
    QTest::newRow("star") << "*" << "*";
}

void TestConnectionString::redacted()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ConnectionString::redacted(text), expected);
}

void TestConnectionString::hideSecrets()
{
    // hideSecrets replaces every occurrence of each secret value, here the quoted 's3;cret', in
    // any text, such as a server message.
    const ConnectionString settings = ConnectionString::parse(QStringLiteral("Database=x;Password=\"s3;cret\""));
    QCOMPARE(settings.hideSecrets(QStringLiteral("user s3;cret failed, s3;cret again")),
             QStringLiteral("user *** failed, *** again"));
}

// One key, one meaning: what libpq receives a key as and whether its value is hidden follow the same rule.
void TestConnectionString::keySpellings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("libpq");     // the libpq keyword, empty where libpq knows none
    QTest::addColumn<bool>("secret");

    QTest::newRow("Password") << "Password" << "password" << true;
    QTest::newRow("PWD") << "PWD" << "password" << true;
    // Underscores and blanks in a key are ignored when it is matched, so these rows name the same
    // key.
    QTest::newRow("underscore in password") << "Pass_word" << "password" << true;
    QTest::newRow("blank in password") << "pass  word" << "password" << true;
    QTest::newRow("SSL Password") << "SSL Password" << "sslpassword" << true;
    QTest::newRow("SSL_Password") << "SSL_Password" << "sslpassword" << true;
    QTest::newRow("sslpassword") << "SSLPASSWORD" << "sslpassword" << true;
    QTest::newRow("User ID") << "User ID" << "user" << false;
    QTest::newRow("User_Id") << "User_Id" << "user" << false;
    QTest::newRow("SSL Mode") << "SSL Mode" << "sslmode" << false;
    // Pass File maps to passfile and is not secret: the match is on the whole key, not on a
    // leading 'pass'.
    QTest::newRow("password file") << "Pass File" << "passfile" << false;
    // A key libpq does not know maps to an empty keyword.
    QTest::newRow("Data Source") << "Data Source" << "" << false;
    // A trailing character makes another key: Password2 is neither libpq's password nor hidden.
    QTest::newRow("password with a tail") << "Password2" << "" << false;
}

void TestConnectionString::keySpellings()
{
    QFETCH(QString, key);
    QFETCH(QString, libpq);
    QFETCH(bool, secret);
    QCOMPARE(Database::libpqKeyword(key), libpq);
    QCOMPARE(ConnectionString::isSecretKey(key), secret);

    // The same key is then put into text, so that redacted and hideSecrets have to agree with
    // isSecretKey.
    const QString text = key + QStringLiteral("=geheim;Host=h");
    QCOMPARE(ConnectionString::redacted(text).contains(QStringLiteral("geheim")), !secret);
    const ConnectionString settings = ConnectionString::parse(text);
    // hideSecrets knows a secret only through the parsed settings, so a key that is not secret
    // leaves 'geheim' in the message.
    QCOMPARE(settings.hideSecrets(QStringLiteral("Fehler bei geheim")).contains(QStringLiteral("geheim")), !secret);
}

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
