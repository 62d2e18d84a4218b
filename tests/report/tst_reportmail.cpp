/*
 * Tests the "bericht" command end to end: it writes one whole MIME message to standard output.
 * recordFleet fills a fixed fleet around referenceDay, and each run passes --stichtag, so the
 * expected dates do not depend on the clock. The output goes to a file, and mailtools helpers
 * return JSON about its parts, headers, lint findings and pictures. Morning bundles the fixture,
 * run and folder for tests using the standard fleet on SQLite; the other tests build their own
 * data. The checks cover wording and layout of both parts, rows chosen by options, SMTP delivery,
 * rendering and size for a huge fleet.
 */
#include "fleetdigest.h"
#include "mailtools.h"
#include "recordings.h"
#include "reportrun.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// "plattwart-report bericht", the morning mail: a standard MIME parser (Python's email package) reads the
// message into its parts, headers and "cid:" references; its HTML passes the mail-safe check; msmtp
// delivers it whole to an SMTP sink; Chromium renders the HTML part and the page with every picture.
class TestReportMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // addEngineRows supplies the engine column that messageParses fetches.
    void messageParses_data() { TestDatabase::addEngineRows(); }
    void messageParses();
    void optionsChooseTheRows_data();
    void optionsChooseTheRows();
    void deliveredWhole();
    void rendersInChromium();
    void troubledFleetMakesASmallMail();
    void filesAreNamedAsTheReason();
};

namespace {

// Every run passes this day as --stichtag, so all dates in the expected texts derive from it.
const QDate referenceDay(2026, 11, 30);
const QString south = QStringLiteral("Süd-Büro");
const QString script = QStringLiteral("<script>alert(1)</script>");
// Two recipients, each after its own --an, one of them with a display name.
const QStringList recipients{QStringLiteral("--an"), QStringLiteral("Admin <admin@example.org>"),
                             QStringLiteral("--an"), QStringLiteral("ops@example.org")};

// A critical, a warning, a stale and an OK drive:
//   Süd-Büro:C   3,3 % free, falling 300 MB a day for 90 days   -> kritisch
//   <script>:D   15 % free, flat                                 -> Warnung
//   alt-pc:C     last recorded 10 days before                    -> veraltet, the machine stopped
//   pc-ok:C      50 % free, falling 1000 MB a day                -> OK, the biggest fall since the day before
void recordFleet(Database &database)
{
    // Worked numbers: Süd-Büro C starts at 30000 MB and loses 300 a day for 89 steps, so 30000 -
    // 26700 = 3300 MB (3,30 %). 3300 / 300 = 11 days gives 11.12.2026. Pc-ok ends at 279000 - 29 *
    // 1000 = 250000 MB. Alt-pc stops on 20.11.2026.
    const QDate r = referenceDay;
    Recordings recordings(database);
    recordings.addDaily(south, QStringLiteral("C"), r.addDays(-89), r, 100000, 30000, -300);
    recordings.addDaily(script, QStringLiteral("D"), r.addDays(-59), r, 200000, 30000, 0);
    recordings.addDaily(QStringLiteral("alt-pc"), QStringLiteral("C"), r.addDays(-40), r.addDays(-10), 80000, 40000, 0);
    // Totals: 880000 MB capacity and 3300 + 30000 + 40000 + 250000 = 323300 MB free. Drops since
    // yesterday: 300 of 3600 MB is 8,33 %, and 1000 of 251000 MB is 0,40 %, so Süd-Büro ranks
    // first despite the smaller amount.
    recordings.addDaily(QStringLiteral("pc-ok"), QStringLiteral("C"), r.addDays(-29), r, 500000, 279000, -1000);
}

// A value that is not an array gives an empty list.
QStringList texts(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &value : array.toArray())
        list << value.toString();
    return list;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file reads as empty, which fails the later comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The report of the fixture fleet (SQLite), its message written to a file of folder.
struct Morning
{
    // Members are built in declaration order, so the fixture exists before the run and the folder
    // that use it.
    TestDatabase fixture{Database::Engine::SQLite};
    ReportRun report;
    QTemporaryDir folder;
    ReportResult result;

    // Returns false if any part is not ready, the run fails or the message cannot be written, so
    // callers need only one check. `extra` options follow the recipients.
    bool make(const QStringList &extra = {})
    {
        if (!fixture.isReady() || !report.isReady() || !folder.isValid())
            return false;
        Database database;
        database.setConnectionString(fixture.connectionString());
        database.open();
        recordFleet(database);
        report.writeIni(fixture);
        // The date is given in ISO form as a separate argument; messageParses uses the German form
        // with '='.
        result = report.run(QStringList{QStringLiteral("bericht"), QStringLiteral("--stichtag"), referenceDay.toString(Qt::ISODate)}
                            + recipients + extra);
        return result.exitCode == 0 && writeFile(messagePath(), result.output);
    }
    QString messagePath() const { return folder.filePath(QStringLiteral("bericht.eml")); }
};

} // namespace

void TestReportMail::messageParses()
{
    QFETCH(Database::Engine, engine);
    TestDatabase fixture(engine);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database database;
    database.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    recordFleet(database);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    // A sender with a non-ASCII display name, which must come out as encoded words in the From
    // header.
    const ReportResult result = report.run(QStringList{QStringLiteral("bericht"), QStringLiteral("--stichtag=30.11.2026"),
                                                       QStringLiteral("--von"), QStringLiteral("Plattwart Prüfer <pw@example.org>")}
                                           + recipients);
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bericht.eml"));
    QVERIFY(writeFile(path, result.output));

    QString problem;
    // An empty folder argument means only the checks run; rendersInChromium passes a folder to get
    // mail.html.
    const QJsonObject mail = mailtools::checkMessage(path, QString(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(texts(mail[QLatin1String("defects")]), QStringList());
    // The subject counts only the problem states, with an en dash before the date; the OK drive is
    // left out.
    QCOMPARE(mail[QLatin1String("subject")].toString(), QStringLiteral("Plattwart: 1 kritisch, 1 Warnung, 1 veraltet – 30.11.2026"));
    QCOMPARE(mail[QLatin1String("from")].toString(), QStringLiteral("Plattwart Prüfer <pw@example.org>"));
    QCOMPARE(texts(mail[QLatin1String("to")]), (QStringList{"Admin <admin@example.org>", "ops@example.org"}));
    QVERIFY(mail[QLatin1String("dateParses")].toBool());
    // A Message-ID of one local part and one domain in angle brackets, with no blanks.
    QVERIFY2(mail[QLatin1String("messageId")].toString().contains(QRegularExpression("^<[^<>@\\s]+@[^<>@\\s]+>$")),
             qPrintable(mail[QLatin1String("messageId")].toString()));
    QCOMPARE(mail[QLatin1String("mimeVersion")].toString(), QStringLiteral("1.0"));
    // Plain text and a related HTML part with its two PNGs, as alternatives.
    QCOMPARE(mail[QLatin1String("structure")].toString(),
             QStringLiteral("multipart/alternative(text/plain,multipart/related(text/html,image/png,image/png))"));
    // Raw: headers in ASCII (encoded words), no line longer than RFC 5322's 78 characters.
    QVERIFY(mail[QLatin1String("headersAscii")].toBool());
    QVERIFY2(mail[QLatin1String("longestLine")].toInt() <= 78, qPrintable(QString::number(mail[QLatin1String("longestLine")].toInt())));

    // The text part, in UTF-8 quoted-printable, most urgent first, every line readable in 76 columns.
    QCOMPARE(mail[QLatin1String("textCharset")].toString(), QStringLiteral("utf-8"));
    QCOMPARE(mail[QLatin1String("textEncoding")].toString(), QStringLiteral("quoted-printable"));
    const QString text = mail[QLatin1String("text")].toString();
    for (const QString &line : text.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 76, qPrintable(line));
    // Each entry must be a whole line and appear after the one before it. Other lines may lie in
    // between.
    const QStringList inOrder{
        "Plattwart-Bericht vom 30.11.2026",
        "1 kritisch, 1 Warnung, 1 veraltet, 1 OK – 4 Laufwerke auf 4 Rechnern",
        "Kritisch", "Süd-Büro, Laufwerk C", "  3.300 MB von 100.000 MB frei (3,30 %)", "  Trend -300,0 MB/Tag",
        "  voraussichtlich voll am 11.12.2026 (in 11 Tagen)",
        "Warnung", script + ", Laufwerk D", "  30.000 MB von 200.000 MB frei (15,00 %)", "  kein Rückgang",
        // The machine that stopped recording, once: not its drives as problems as well.
        "Rechner ohne Aufzeichnung", "alt-pc: letzte Aufzeichnung am 20.11.2026 (vor 10 Tagen)",
        // Ranked by the share of the free space lost, not by MB; broken at a blank that holds no unit.
        "Stärkster Rückgang seit gestern", "Süd-Büro, Laufwerk C: -300 MB seit gestern (8,33 % des freien Platzes),",
        "  jetzt 3.300 MB frei", "pc-ok, Laufwerk C: -1.000 MB seit gestern (0,40 % des freien Platzes), jetzt",
        "  250.000 MB frei",
        "Alle Laufwerke zusammen", "880.000 MB Kapazität, 323.300 MB frei (36,74 %), 4 Laufwerke auf 4 Rechnern",
        // Longer than 76 characters: broken at a blank, the rest indented.
        "seit dem 23.11.2026 (3 Laufwerke an beiden Tagen): Kapazität +0 MB, frei"};
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype at = 0;
    // Searching from just past the last match enforces the order.
    for (const QString &expected : inOrder) {
        const qsizetype found = lines.indexOf(expected, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing or out of order: ") + expected + QStringLiteral("\n") + text));
        at = found + 1;
    }
    // By default the OK drive gets no heading of its own. It appears only in the drop ranking.
    QVERIFY2(!text.contains(QStringLiteral("pc-ok, Laufwerk C\n")), qPrintable(text));
    // A stopped machine is reported once, under "Rechner ohne Aufzeichnung".
    QCOMPARE(text.count(QStringLiteral("alt-pc")), 1);

    // The HTML part: mail-safe, the names escaped (the script's name is text, not an element), a picture
    // with an alt text for each problem drive, each referring to a PNG part of the message.
    QCOMPARE(texts(mail[QLatin1String("lint")]), QStringList());
    const QString htmlText = mail[QLatin1String("htmlText")].toString();
    for (const QString &expected : QStringList{south + ", Laufwerk C", script + ", Laufwerk D", "alt-pc:",
                                                "1 kritisch, 1 Warnung, 1 veraltet, 1 OK – 4 Laufwerke auf 4 Rechnern"})
        QVERIFY2(htmlText.contains(expected), qPrintable(expected + QStringLiteral("\n") + htmlText));
    // The machine name is escaped as text, so it cannot form an element.
    QVERIFY(mail[QLatin1String("html")].toString().contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    // No line breaks between a number and its unit.
    QVERIFY(mail[QLatin1String("html")].toString().contains(QStringLiteral("3.300&nbsp;MB von 100.000&nbsp;MB frei (3,30&nbsp;%)")));
    QStringList present;
    // Every picture must be a PNG of between 500 and 8000 bytes.
    for (const QJsonValue &picture : mail[QLatin1String("pictures")].toArray()) {
        const QJsonObject png = picture.toObject();
        present << png[QLatin1String("cid")].toString();
        QVERIFY(png[QLatin1String("png")].toBool());
        // A few KB each.
        QVERIFY2(png[QLatin1String("bytes")].toInt() > 500 && png[QLatin1String("bytes")].toInt() < 8000,
                 qPrintable(QString::number(png[QLatin1String("bytes")].toInt())));
    }
    // The "cid:" references of the HTML must be the same list, in the same order, as the PNG parts
    // present.
    QCOMPARE(texts(mail[QLatin1String("cids")]), present);
    QCOMPARE(present.size(), 2);
    // removeDuplicates returns how many it removed, so 0 means each cid is distinct.
    QCOMPARE(present.removeDuplicates(), 0);
    for (const QString &alt : texts(mail[QLatin1String("alts")]))
        QVERIFY2(alt.startsWith(QStringLiteral("Freier Platz von ")), qPrintable(alt));
}

// A drive with half its space free but no free files is critical, and both parts of the mail say why.
void TestReportMail::filesAreNamedAsTheReason()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    Database database;
    database.setConnectionString(fixture.connectionString());
    QVERIFY_THROWS_NO_EXCEPTION(database.open());
    Recordings recordings(database);
    // 500 of 1000 MB is 50 % free, so only the file counts below can make the drive critical.
    recordings.addDaily(QStringLiteral("spool"), QStringLiteral("C"), referenceDay.addDays(-9), referenceDay, 1000, 500, 0);
    // 64 files in total and none free.
    recordings.addFileCounts(QStringLiteral("spool"), QStringLiteral("C"), referenceDay, QTime(6, 0), 64, 0);
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const ReportResult result = report.run(QStringList{QStringLiteral("bericht"), QStringLiteral("--stichtag"),
                                                       referenceDay.toString(Qt::ISODate)} + recipients);
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bericht.eml"));
    QVERIFY(writeFile(path, result.output));
    QString problem;
    const QJsonObject mail = mailtools::checkMessage(path, QString(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QString text = mail[QLatin1String("text")].toString();
    const QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype drive = lines.indexOf(QStringLiteral("spool, Laufwerk C"));
    // The drive's line lies two below the "Kritisch" heading. `drive > 1` also rejects -1, the
    // result when the line is not found.
    QVERIFY2(drive > 1 && lines.value(drive - 2) == QLatin1String("Kritisch"), qPrintable(text));
    // The file reason is two lines after the drive name, with percentages in the German style.
    QCOMPARE(lines.value(drive + 2), QStringLiteral("  nur noch 0 von 64 Dateien frei (0,00 %)"));
    const QString htmlText = mail[QLatin1String("htmlText")].toString();
    QVERIFY2(htmlText.contains(QStringLiteral("nur noch 0 von 64 Dateien frei")), qPrintable(htmlText));
}

void TestReportMail::optionsChooseTheRows_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // By default only problem drives are listed, with no section for the OK ones.
    QTest::newRow("only problems, the default")
        << QStringList() << "Plattwart: 1 kritisch, 1 Warnung, 1 veraltet – 30.11.2026"
        << QStringList{"Kritisch"} << QStringList{"Laufwerke in Ordnung"};
    // --alle adds the OK section but leaves the subject unchanged.
    QTest::newRow("all")
        << QStringList{"--alle"} << "Plattwart: 1 kritisch, 1 Warnung, 1 veraltet – 30.11.2026"
        << QStringList{"Laufwerke in Ordnung", "pc-ok, Laufwerk C: 250.000 MB von 500.000 MB frei (50,00 %)"}
        << QStringList();
    // The name matches without regard to case.
    QTest::newRow("one machine")
        << QStringList{"--server", "SÜD-BÜRO"} << "Plattwart: 1 kritisch – 30.11.2026"
        << QStringList{"1 kritisch, 0 Warnung, 0 veraltet, 0 OK – 1 Laufwerk auf 1 Rechner"}
        << QStringList{"alt-pc", "pc-ok", "Rechner ohne Aufzeichnung"};
    // With no problems the subject reads "alles in Ordnung", yet the drop ranking is still there.
    QTest::newRow("a machine without problems")
        << QStringList{"--server", "pc-ok"} << "Plattwart: alles in Ordnung – 30.11.2026"
        << QStringList{"Stärkster Rückgang seit gestern"} << QStringList{"Kritisch", "Süd-Büro"};
    // An unknown machine still gives exit code 0, which make() requires, and a subject of "keine
    // Aufzeichnung" with every count at zero.
    QTest::newRow("a machine that does not exist")
        << QStringList{"--server", "fehlt"} << "Plattwart: keine Aufzeichnung – 30.11.2026"
        << QStringList{"0 kritisch, 0 Warnung, 0 veraltet, 0 OK – 0 Laufwerke auf 0 Rechnern"} << QStringList{"Süd-Büro"};
}

// Each expected string must appear in both the text and the HTML, and each unexpected one in
// neither.
void TestReportMail::optionsChooseTheRows()
{
    QFETCH(QStringList, options);
    QFETCH(QString, subject);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Morning morning;
    QVERIFY2(morning.make(options), qPrintable(morning.result.errorOutput));
    QString problem;
    const QJsonObject mail = mailtools::checkMessage(morning.messagePath(), QString(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(mail[QLatin1String("subject")].toString(), subject);
    const QString text = mail[QLatin1String("text")].toString();
    const QString htmlText = mail[QLatin1String("htmlText")].toString();
    for (const QString &expected : present) {
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        QVERIFY2(htmlText.contains(expected), qPrintable(expected + QStringLiteral("\n") + htmlText));
    }
    for (const QString &unexpected : absent) {
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral("\n") + text));
        QVERIFY2(!htmlText.contains(unexpected), qPrintable(unexpected + QStringLiteral("\n") + htmlText));
    }
}

void TestReportMail::deliveredWhole()
{
    Morning morning;
    QVERIFY2(morning.make(), qPrintable(morning.result.errorOutput));
    const QTemporaryDir spool;
    // The sink listens on a local port and writes each message it receives into `spool` as
    // mail-N.eml, with its envelope recipients in a ".rcpt" file beside it. Port 0 or below means
    // it failed to start.
    mailtools::SmtpSink sink(spool.path());
    QVERIFY2(sink.port() > 0, qPrintable(sink.problem()));
    QString problem;
    QVERIFY2(mailtools::sendWithMsmtp(morning.result.output, sink.port(), QStringLiteral("pw@example.org"), problem),
             qPrintable(problem));
    const QString arrived = QDir(spool.path()).filePath(QStringLiteral("mail-1.eml"));
    // Delivery runs in the background, so the test polls for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arrived), 30000);
    // The recipients come from the header (-t); the message arrives byte for byte, in CRLF on the wire.
    QCOMPARE(QString::fromUtf8(readFile(arrived + QStringLiteral(".rcpt"))), QStringLiteral("admin@example.org\nops@example.org\n"));
    // Converts CRLF back to LF for comparison. endsWith allows anything the delivery put in front
    // of the message.
    const QByteArray received = readFile(arrived).replace("\r\n", "\n");
    QVERIFY2(received.endsWith(morning.result.output), received.right(400).constData());
    const QJsonObject mail = mailtools::checkMessage(arrived, QString(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(mail[QLatin1String("structure")].toString(),
             QStringLiteral("multipart/alternative(text/plain,multipart/related(text/html,image/png,image/png))"));
    QCOMPARE(texts(mail[QLatin1String("defects")]), QStringList());
}

void TestReportMail::rendersInChromium()
{
    Morning morning;
    const QString page = morning.folder.filePath(QStringLiteral("bericht.html"));
    // --html also writes the standalone page with every picture to `page`.
    QVERIFY2(morning.make({QStringLiteral("--html"), page}), qPrintable(morning.result.errorOutput));
    // Screenshots where a person may look at them: PLATTWART_MAIL_SHOTS, else beside the message.
    const QString shots = qEnvironmentVariableIsSet("PLATTWART_MAIL_SHOTS") ? qEnvironmentVariable("PLATTWART_MAIL_SHOTS")
                                                                            : morning.folder.path();
    QVERIFY(QDir().mkpath(shots));

    QString problem;
    const QJsonObject checked = mailtools::checkPage(page, problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(texts(checked[QLatin1String("lint")]), QStringList());
    QCOMPARE(checked[QLatin1String("images")].toInt(), 2);
    // "LOADED 2 OF 2" means both images on the page loaded.
    QCOMPARE(mailtools::renderInChromium(page, QDir(shots).filePath(QStringLiteral("seite.png")), problem),
             QStringLiteral("LOADED 2 OF 2"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A phone's screen and a desktop's window: the page fits, nothing scrolls sideways.
    for (const int width : {420, 900}) {
        QCOMPARE(mailtools::widthInChromium(page, width, QDir(shots).filePath(QStringLiteral("seite-%1.png").arg(width)),
                                            problem),
                 QStringLiteral("WIDTH %1 OF %1").arg(width));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The HTML part as a mail program shows it: each "cid:" picture taken from its part of the message.
    mailtools::checkMessage(morning.messagePath(), morning.folder.path(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(mailtools::renderInChromium(morning.folder.filePath(QStringLiteral("mail.html")),
                                         QDir(shots).filePath(QStringLiteral("mail.png")), problem),
             QStringLiteral("LOADED 2 OF 2"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// 50 000 drives in warning and a critical one whose machine has a line break in its name: the mail names
// the first 100 of each status and counts the rest, stays under 3 MB, and its text part keeps the name on
// one line.
void TestReportMail::troubledFleetMakesASmallMail()
{
    TestDatabase fixture(Database::Engine::SQLite);
    PLATTWART_REQUIRE_TEST_DATABASE(fixture);
    {
        Database database;
        database.setConnectionString(fixture.connectionString());
        QVERIFY_THROWS_NO_EXCEPTION(database.open());
        Recordings recordings(database);
        // 50 000 machines at 15 % free, all warning.
        recordings.addMachines(QStringLiteral("pc"), 50000, QStringLiteral("C"), referenceDay, 100000, 15000);
        // 3000 of 100000 MB is 3 % free, so this drive is critical. Its name holds a newline.
        recordings.add(QStringLiteral("umbruch\nim Namen"), QStringLiteral("C"), referenceDay, QTime(6, 0), 100000, 3000);
    }
    ReportRun report;
    QVERIFY2(report.isReady(), qPrintable(report.problem()));
    report.writeIni(fixture);
    const ReportResult result = report.run(QStringList{QStringLiteral("bericht"), QStringLiteral("--stichtag=30.11.2026")}
                                           + recipients);
    QCOMPARE(result.errorOutput, QString());
    QCOMPARE(result.exitCode, 0);
    // The whole message must stay below 3 MiB.
    QVERIFY2(result.output.size() < 3 * 1024 * 1024, qPrintable(QString::number(result.output.size())));
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bericht.eml"));
    QVERIFY(writeFile(path, result.output));

    QString problem;
    const QJsonObject mail = mailtools::checkMessage(path, QString(), problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(texts(mail[QLatin1String("defects")]), QStringList());
    // Counts of a thousand or more get a thousand dot in the subject.
    QCOMPARE(mail[QLatin1String("subject")].toString(), QStringLiteral("Plattwart: 1 kritisch, 50.000 Warnung – 30.11.2026"));
    const QStringList lines = mail[QLatin1String("text")].toString().split(QLatin1Char('\n'));
    const qsizetype warnings = lines.indexOf(QStringLiteral("Warnung"));
    QVERIFY(warnings > 0);
    // The newline in the name becomes a blank, so the name stays on one line two below the
    // "Kritisch" heading.
    QCOMPARE(lines.indexOf(QStringLiteral("umbruch im Namen, Laufwerk C")), lines.indexOf(QStringLiteral("Kritisch")) + 2);
    QVERIFY(!lines.contains(QStringLiteral("im Namen, Laufwerk C")));
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^pc-\\d{5}, Laufwerk C$"))).size(), FleetDigest::listedShown);
    // 50 000 warnings minus the named ones leaves 49 900, so FleetDigest::listedShown is 100 here.
    QVERIFY2(lines.indexOf(QStringLiteral("… und 49.900 weitere")) > warnings, qPrintable(lines.join(QLatin1Char('\n'))));
    const QString htmlText = mail[QLatin1String("htmlText")].toString();
    // The HTML draws charts for only the 50 most urgent of all 50 001 drives.
    for (const QString &expected : {QStringLiteral("… und 49.900 weitere"),
                                    QStringLiteral("Diagramme der 50 dringendsten von 50.001 Laufwerken.")})
        QVERIFY2(htmlText.contains(expected), qPrintable(expected));
}

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestReportMail)
#include "tst_reportmail.moc"
