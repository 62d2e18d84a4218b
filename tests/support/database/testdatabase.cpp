/*
 * Builds a throwaway Plattwart database for one test and reaches it through the engines' own
 * command-line tools. A constructor picks the schema folder, then either has sqlite3 run
 * "sqlite.sql" into a new file in a temporary folder, or has psql create a randomly named
 * PostgreSQL database and load "postgresql.sql" into it. Every tool call goes through runTool,
 * which treats anything on standard error as failure. Failures land in m_problem and leave m_ready
 * false. m_pgDatabase is set right after CREATE DATABASE succeeds, so the destructor drops the
 * database even when loading the schema failed.
 */
#include "testdatabase.h"

#include "connectionstring.h"
#include "plattwarterror.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace {

const QString currentSchemaDir = QStringLiteral(PLATTWART_SCHEMA_DIR);
const QString version2SchemaDir = QStringLiteral(PLATTWART_VERSION2_SCHEMA_DIR);
const QString earlierSchemaDir = QStringLiteral(PLATTWART_EARLIER_SCHEMA_DIR);

// Earlier, and any value outside the three cases, falls through the switch to the earlier schema
// folder.
const QString &schemaDirOf(TestDatabase::Schema schema)
{
    switch (schema) {
    case TestDatabase::Schema::Current:
        return currentSchemaDir;
    case TestDatabase::Schema::Version2:
        return version2SchemaDir;
    case TestDatabase::Schema::Earlier:
        break;
    }
    return earlierSchemaDir;
}

bool isSet(const char *variable, const char *value)
{
    return qEnvironmentVariable(variable) == QLatin1String(value);
}

// Runs a command-line tool to its end; output gets standard output, or the error text on failure.
bool runTool(QProcess &process, const QString &program, const QStringList &arguments, QString &output)
{
    // waitForFinished(-1) waits with no time limit, so a tool that hangs stalls the test.
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1)) {
        output = program + QStringLiteral(": ") + process.errorString();
        return false;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Text on standard error counts as failure even when the exit code is 0, so warnings and
    // notices fail the call as well; runPsql lowers PostgreSQL's client messages to warnings for
    // this reason.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !err.trimmed().isEmpty()) {
        output = program + QStringLiteral(" failed: ") + err + out;
        return false;
    }
    output = out.trimmed();
    return true;
}

} // namespace

TestDatabase::TestDatabase(Database::Engine engine, const QString &server)
    : TestDatabase(engine, Schema::Current, server)
{
}

// A null server means "use PLATTWART_TEST_PG". An empty but non-null string is kept as given, and
// createPostgres then treats it as no server.
TestDatabase::TestDatabase(Database::Engine engine, Schema schema, const QString &server)
    : m_engine(engine)
    , m_server(server.isNull() ? qEnvironmentVariable("PLATTWART_TEST_PG") : server)
{
    const QString &schemaDir = schemaDirOf(schema);
    if (engine == Database::Engine::SQLite)
        createSqlite(schemaDir);
    else
        createPostgres(schemaDir);
}

TestDatabase::~TestDatabase()
{
    // Only a fixture whose CREATE DATABASE succeeded owns a PostgreSQL database; SQLite fixtures
    // and failed ones stop here. The SQLite folder is removed by the QTemporaryDir member.
    if (m_pgDatabase.isEmpty())
        return;
    QString output;
    // Connects to the database named in the superuser string, since a database cannot be dropped
    // from a session inside it. This parse cannot fail here, because createPostgres already parsed
    // the same string before setting m_pgDatabase.
    const QString super = ConnectionString::parse(m_server)
                              .value(QStringLiteral("Database"));
    // WITH (FORCE) ends sessions still connected to the test database, such as a connection the
    // test left open, which would otherwise block the drop.
    if (!runPsql(super, {QStringLiteral("-c"),
                         QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase)}, output))
        qWarning("could not drop test database %s: %s", qPrintable(m_pgDatabase), qPrintable(output));
}

void TestDatabase::createSqlite(const QString &schemaDir)
{
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        m_problem = QStringLiteral("no temporary folder: ") + m_folder->errorString();
        return;
    }
    m_sqliteFile = m_folder->filePath(QStringLiteral("plattwart.db"));
    QProcess sqlite;
    // The schema script is fed on standard input; -bail makes sqlite3 stop at the first failing
    // statement.
    sqlite.setStandardInputFile(schemaDir + QStringLiteral("/sqlite.sql"));
    QString output;
    if (!runTool(sqlite, QStringLiteral("sqlite3"), {QStringLiteral("-bail"), m_sqliteFile}, output)) {
        m_problem = QStringLiteral("cannot create the SQLite database: ") + output;
        return;
    }
    ConnectionString settings;
    settings.setValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    settings.setValue(QStringLiteral("Data Source"), m_sqliteFile);
    m_connectionString = settings.toString();
    m_ready = true;
}

void TestDatabase::createPostgres(const QString &schemaDir)
{
    const QString &super = m_server;
    if (super.isEmpty()) {
        m_problem = QStringLiteral("PLATTWART_TEST_PG is not set: no PostgreSQL server for this test "
                                   "(scripts/test.sh starts one)");
        // Skips only outside CI: with CI=true or PLATTWART_REQUIRE_PG=1, m_unavailable stays
        // false, so PLATTWART_REQUIRE_TEST_DATABASE fails the row instead of skipping it.
        m_unavailable = !isSet("CI", "true") && !isSet("PLATTWART_REQUIRE_PG", "1");
        return;
    }
    ConnectionString settings;
    try {
        settings = ConnectionString::parse(super);
    } catch (const PlattwartError &error) {
        m_problem = QStringLiteral("PLATTWART_TEST_PG: ") + error.message();
        return;
    }
    // Process id plus 64 random bits as 16 lowercase hex digits, e.g. pid 4242 gives
    // "plattwart_test_4242_" followed by 16 hex digits. Parallel test processes cannot collide,
    // and the all-lowercase name needs no quoting in SQL.
    const QString name = QStringLiteral("plattwart_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    QString output;
    if (!runPsql(settings.value(QStringLiteral("Database")),
                 {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE %1").arg(name)}, output)) {
        m_problem = QStringLiteral("cannot create a PostgreSQL test database: ") + output;
        return;
    }
    // Set before the schema load so that a failed load still leaves the database for the
    // destructor to drop.
    m_pgDatabase = name;
    if (!runPsql(name, {QStringLiteral("-f"), schemaDir + QStringLiteral("/postgresql.sql")}, output)) {
        m_problem = QStringLiteral("cannot load the PostgreSQL schema: ") + output;
        return;
    }
    // The test's connection string keeps the superuser's host, port, user and password, and names
    // only the new database instead.
    settings.setValue(QStringLiteral("Database"), name);
    m_connectionString = settings.toString();
    m_ready = true;
}

bool TestDatabase::runPsql(const QString &database, const QStringList &arguments, QString &output) const
{
    const ConnectionString settings = ConnectionString::parse(m_server);
    // -X skips the user's psqlrc, -q quiets messages, -A and -t give unaligned rows without
    // headers, columns joined by '|', and ON_ERROR_STOP makes a failing statement end psql with a
    // nonzero exit code.
    QStringList all = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                       QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")};
    const std::pair<const char *, const char *> options[] = {{"-h", "Host"}, {"-p", "Port"}, {"-U", "User ID"}};
    for (const auto &[option, key] : options) {
        // Host, port and user are passed only when the connection string has them; otherwise psql
        // uses its own defaults.
        if (settings.contains(QLatin1String(key)))
            all << QLatin1String(option) << settings.value(QLatin1String(key));
    }
    all << QStringLiteral("-d") << database << arguments;

    QProcess psql;
    // The password goes through the environment, never the command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), settings.value(QStringLiteral("Password")));
    // Limits each connection attempt to 10 seconds, so an unreachable server fails the call
    // instead of waiting.
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c client_min_messages=warning"));
    psql.setProcessEnvironment(environment);
    return runTool(psql, QStringLiteral("psql"), all, output);
}

QString TestDatabase::writeIni(const QString &folder) const
{
    const QString path = QDir(folder).filePath(QStringLiteral("plattwart.ini"));
    QFile file(path);
    // When the file cannot be opened, nothing is written, yet the path is still returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("[DB]\nProvider=" + m_connectionString.toUtf8() + '\n');
    return path;
}

bool TestDatabase::runCli(const QString &sql, QString &output) const
{
    if (m_engine == Database::Engine::SQLite) {
        QProcess sqlite;
        // The SQL goes in as an argument after the file. In its default list mode, sqlite3 prints
        // columns joined by '|', which matches psql's -A -t output.
        return runTool(sqlite, QStringLiteral("sqlite3"), {QStringLiteral("-bail"), m_sqliteFile, sql}, output);
    }
    return runPsql(m_pgDatabase, {QStringLiteral("-c"), sql}, output);
}

bool TestDatabase::runScript(const QString &path, QString &output) const
{
    if (m_engine == Database::Engine::SQLite) {
        QProcess sqlite;
        sqlite.setStandardInputFile(path);
        return runTool(sqlite, QStringLiteral("sqlite3"), {QStringLiteral("-bail"), m_sqliteFile}, output);
    }
    return runPsql(m_pgDatabase, {QStringLiteral("-f"), path}, output);
}

QString TestDatabase::schemaScript(Database::Engine engine)
{
    // Always the current schema folder, whichever Schema a fixture was built with.
    return currentSchemaDir
        + (engine == Database::Engine::SQLite ? QStringLiteral("/sqlite.sql") : QStringLiteral("/postgresql.sql"));
}

void TestDatabase::addEngineRows()
{
    QTest::addColumn<Database::Engine>("engine");
    for (const Database::Engine engine : {Database::Engine::SQLite, Database::Engine::PostgreSQL})
        QTest::newRow(engineName(engine)) << engine;
}

const char *TestDatabase::engineName(Database::Engine engine)
{
    switch (engine) {
    case Database::Engine::SQLite:
        return "sqlite";
    case Database::Engine::PostgreSQL:
        return "postgresql";
    case Database::Engine::None:
        break;
    }
    return "none";
}

QString TestDatabase::thrownMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const PlattwartError &error) {
        // A PlattwartError with a null message becomes an empty non-null string, so a null result
        // means only that nothing was thrown.
        return error.message().isNull() ? QString(QLatin1String("")) : error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
