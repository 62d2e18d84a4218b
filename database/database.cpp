#include "database.h"

#include "enginehandle.h"
#include "failurecause.h"
#include "plattwarterror.h"
#include "sqlitevfs.h"
#include "postgreshosts.h"
#include "postgresresult.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QUrl>

#include <algorithm>

namespace {

const QString openFailedLead = QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden");
const QString supportedProviders =
    QStringLiteral("Unterstützt werden die Provider SQLite (Provider=SQLite;Data Source=<Datei>) und "
                   "PostgreSQL (Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=…).");

// A busy SQLite database is waited for this long before a statement fails.
constexpr int sqliteBusyTimeoutMs = 30000;
// A PostgreSQL server that does not answer fails the connection after this many seconds.
constexpr int defaultConnectTimeoutSeconds = 10;

// Bounds that let no statement, lock wait or half-done transaction keep a run waiting for more than
// about half a minute. They are set for each transaction (SET LOCAL), not for the session, since a
// transaction pooler hands the next transaction another server session and rejects startup options.
// A setting that the connection string's Options name ("-c lock_timeout=1s") is left as given.
struct ServerLimit
{
    const char *name;
    std::chrono::seconds value;
};
constexpr ServerLimit statementLimit{"statement_timeout", std::chrono::seconds(30)};
constexpr ServerLimit serverLimits[] = {
    statementLimit,
    {"lock_timeout", std::chrono::seconds(15)},
    {"idle_in_transaction_session_timeout", std::chrono::seconds(30)},
};
// How long past its statement_timeout a server that does not answer is waited for.
constexpr std::chrono::seconds answerGrace(5);
const std::pair<const char *, const char *> keepAliveDefaults[] = {
    {"keepalives", "1"}, {"keepalives_idle", "10"}, {"keepalives_interval", "5"}, {"keepalives_count", "3"},
    {"tcp_user_timeout", "30000"},
};

// Connection string keys for PostgreSQL, in ConnectionString::normalizedKey form, with the libpq keyword
// each one stands for.
const QHash<QString, QString> &postgresKeywords()
{
    static const QHash<QString, QString> keywords = [] {
        QHash<QString, QString> map;
        const char *const libpq[] = {
            "host", "hostaddr", "port", "dbname", "user", "password", "passfile", "channel_binding",
            "connect_timeout", "client_encoding", "options", "application_name", "fallback_application_name",
            "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout",
            "gssencmode", "sslmode", "requiressl", "sslcompression", "sslcert", "sslkey", "sslpassword",
            "sslrootcert", "sslcrl", "sslcrldir", "sslsni", "requirepeer", "ssl_min_protocol_version",
            "ssl_max_protocol_version", "krbsrvname", "gsslib", "service", "target_session_attrs",
        };
        for (const char *keyword : libpq)
            map.insert(ConnectionString::normalizedKey(QLatin1String(keyword)), QLatin1String(keyword));
        map.insert(QStringLiteral("database"), QStringLiteral("dbname"));
        map.insert(QStringLiteral("userid"), QStringLiteral("user"));
        map.insert(QStringLiteral("pwd"), QStringLiteral("password"));
        return map;
    }();
    return keywords;
}

// A value for libpq's conninfo text, which Qt appends as it stands: quoted, with '\' and '\'' escaped,
// so that no value can start another setting. Host and port go this way as well: QPSQL's port is one
// number, and libpq reads a list of either from its own conninfo.
QString conninfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// An error of the connection step that no engine reported.
DatabaseError openError(const QString &detail)
{
    return DatabaseError(openFailedLead + QStringLiteral(": ") + detail);
}

const QString sessionAttrsKey = QStringLiteral("target_session_attrs");

// Checks the server list of the libpq settings. A writer given several servers and no session kind
// takes the first one that accepts writes, never a standby.
void chooseServers(QHash<QString, QString> &values, Database::Access access)
{
    int servers = 1;
    try {
        servers = postgreshosts::normalize(values);
    } catch (const DatabaseError &error) {
        throw openError(error.message());
    }
    if (access == Database::Access::Write && servers > 1 && !values.contains(sessionAttrsKey))
        values.insert(sessionAttrsKey, QStringLiteral("read-write"));
}

// Where libpq is to pick a server of one kind, a failed connection may mean that none of that kind answered.
QString openLead(const QString &sessionAttrs)
{
    if (sessionAttrs.isEmpty() || sessionAttrs == QLatin1String("any"))
        return openFailedLead;
    return openFailedLead + QStringLiteral(" (gesucht wurde ein Server mit einer Sitzung der Art „%1“, Target "
                                           "Session Attrs)").arg(sessionAttrs);
}

// "Provider=SQLite;…" written as the line of "plattwart.ini" leaves the string starting with the bare name.
void rejectBareProvider(const QString &text)
{
    const QString first = text.section(QLatin1Char(';'), 0, 0).trimmed();
    for (const QLatin1String provider : {QLatin1String("SQLite"), QLatin1String("PostgreSQL")}) {
        if (first.compare(provider, Qt::CaseInsensitive) == 0) {
            throw openError(QStringLiteral("Die Verbindungszeichenfolge beginnt mit „%1“ statt mit „Provider=%1“. "
                                           "In „plattwart.ini“ lautet die Zeile „Provider=Provider=%1;…“: der "
                                           "Schlüssel Provider, dann die ganze Verbindungszeichenfolge.")
                                .arg(first));
        }
    }
}

ConnectionString parseSettings(const QString &text)
{
    rejectBareProvider(text);
    try {
        return ConnectionString::parse(text);
    } catch (const DatabaseError &error) {
        throw openError(error.message() + QLatin1Char(' ') + supportedProviders);
    }
}

void rejectUnknownKeys(const ConnectionString &settings, const QStringList &known, const QString &provider)
{
    for (const auto &pair : settings.pairs()) {
        const bool isKnown = std::any_of(known.cbegin(), known.cend(), [&](const QString &key) {
            return ConnectionString::sameKey(key, pair.first);
        });
        if (!isKnown) {
            throw openError(QStringLiteral("Die Angabe „%1“ der Verbindungszeichenfolge ist für den Provider %2 "
                                           "unbekannt.").arg(pair.first, provider));
        }
    }
}

// The first folder on the way to path that this user may not pass through; none when all may be passed
// or a folder on the way does not exist.
QFileInfo closedFolderAbove(const QString &path)
{
    QString folder;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        folder += QLatin1Char('/') + names[i];
        const QFileInfo info(folder);
        if (!info.isDir())
            return {};
        if (!info.isExecutable())
            return info;
    }
    return {};
}

// Who may open a file or folder that this user may not: its owner, and its group where the group may.
QString whoMayOpen(const QFileInfo &closed, const QString &what)
{
    const QFileDevice::Permission groupMay = closed.isDir() ? QFileDevice::ExeGroup : QFileDevice::ReadGroup;
    if (!closed.permission(groupMay))
        return QStringLiteral("%1 darf nur der Eigentümer „%2“ öffnen.").arg(what, closed.owner());
    return QStringLiteral("%1 dürfen nur der Eigentümer „%2“ und die Gruppe „%3“ öffnen. Wer die Datenbank öffnen soll, "
                          "gehört in die Gruppe „%3“ (adduser BENUTZER %3, danach neu anmelden).")
        .arg(what, closed.owner(), closed.group());
}

bool isUniqueViolation(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("23505")                         // PostgreSQL unique_violation
        || code == QLatin1String("2067") || code == QLatin1String("1555")  // SQLite extended codes
        || error.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
}

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

} // namespace

Database::Database()
    : m_connectionName(QStringLiteral("plattwart-%1").arg(quintptr(this), 0, 16))
{
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void Database::setConnectionString(const QString &text)
{
    m_connectionString = text;
}

void Database::setAccess(Access access)
{
    m_access = access;
}

void Database::setBaseDirectory(const QString &directory)
{
    m_baseDirectory = directory;
}

void Database::open()
{
    close();
    m_engine = Engine::None;
    m_settings = parseSettings(m_connectionString);
    const QString provider = m_settings.provider();
    if (provider.isEmpty())
        throw openError(QStringLiteral("Die Verbindungszeichenfolge nennt keinen Provider. ") + supportedProviders);
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        openSqlite(m_settings);
    else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        openPostgres(m_settings);
    else
        throw openError(QStringLiteral("Der Provider „%1“ wird nicht unterstützt. ").arg(provider) + supportedProviders);
}

QString Database::libpqKeyword(const QString &key)
{
    return postgresKeywords().value(ConnectionString::normalizedKey(key));
}

QSqlDatabase Database::addConnection(const QString &driver)
{
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw openError(QStringLiteral("Der Qt-Datenbanktreiber %1 ist nicht installiert.").arg(driver));
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    return QSqlDatabase::addDatabase(driver, m_connectionName);
}

void Database::openSqlite(const ConnectionString &settings)
{
    rejectUnknownKeys(settings, {QStringLiteral("Provider"), QStringLiteral("Data Source")}, QStringLiteral("SQLite"));
    const QString dataSource = settings.value(QStringLiteral("Data Source"));
    if (dataSource.isEmpty()) {
        throw openError(QStringLiteral("Die Verbindungszeichenfolge nennt keine Datenbankdatei (Data Source=<Datei>)."));
    }
    const QDir base(m_baseDirectory.isEmpty() ? QDir::currentPath() : m_baseDirectory);
    // Qt would take a name that starts with ':' for one of its resources.
    const QString fileName = dataSource.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + dataSource : dataSource;
    const QString path = QDir::cleanPath(base.absoluteFilePath(fileName));
    const QFileInfo file(path);
    if (!file.exists()) {
        const QFileInfo closed = closedFolderAbove(path);
        if (closed.exists())
            throw openError(QStringLiteral("Der Zugriff auf die Datenbankdatei „%1“ wird verweigert: %2")
                                .arg(path, whoMayOpen(closed, QStringLiteral("den Ordner „%1“").arg(closed.filePath()))));
        throw openError(QStringLiteral("Die Datenbankdatei „%1“ gibt es nicht.").arg(path));
    }
    if (!file.isFile())
        throw openError(QStringLiteral("„%1“ ist keine Datei.").arg(path));
    if (!file.isReadable())
        throw openError(QStringLiteral("Die Datenbankdatei „%1“ kann nicht gelesen werden, der Zugriff wird verweigert: %2")
                            .arg(path, whoMayOpen(file, QStringLiteral("sie"))));

    QSqlDatabase db = addConnection(QStringLiteral("QSQLITE"));
    // mode=rw: opening never creates a database file, even if the file vanishes after the check above.
    const QString vfs = sqlitevfs::name();
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw")
                       + (vfs.isEmpty() ? QString() : QStringLiteral("&vfs=") + vfs));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeoutMs));
    if (!db.open())
        fail(QStringLiteral("%1: „%2“").arg(openFailedLead, path), db.lastError());
    m_engine = Engine::SQLite;
    // SQLite reads the file lazily; this probe makes a file that is no database fail here.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        // The cause is read from the connection, which is closed afterwards.
        try {
            fail(QStringLiteral("%1: „%2“ ist keine lesbare SQLite-Datenbank").arg(openFailedLead, path), error);
        } catch (const DatabaseError &) {
            close();
            throw;
        }
    }
}

void Database::openPostgres(const ConnectionString &settings)
{
    QHash<QString, QString> values;     // libpq keyword -> value
    for (const auto &[key, value] : settings.pairs()) {
        if (ConnectionString::sameKey(key, QStringLiteral("Provider")))
            continue;
        const QString keyword = libpqKeyword(key);
        if (keyword.isEmpty()) {
            throw openError(QStringLiteral("Die Angabe „%1“ der Verbindungszeichenfolge ist für den Provider "
                                           "PostgreSQL unbekannt.").arg(key));
        }
        values.insert(keyword, value);
    }

    chooseServers(values, m_access);
    const QString lead = openLead(values.value(sessionAttrsKey));

    QSqlDatabase db = addConnection(QStringLiteral("QPSQL"));
    db.setDatabaseName(values.take(QStringLiteral("dbname")));
    db.setUserName(values.take(QStringLiteral("user")));
    db.setPassword(values.take(QStringLiteral("password")));
    if (!values.contains(QStringLiteral("connect_timeout")))
        values.insert(QStringLiteral("connect_timeout"), QString::number(defaultConnectTimeoutSeconds));
    for (const auto &[keyword, value] : keepAliveDefaults) {
        if (!values.contains(QLatin1String(keyword)))
            values.insert(QLatin1String(keyword), QLatin1String(value));
    }
    const QString givenOptions = values.value(QStringLiteral("options"));

    QStringList options;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Qt turns every ';' of the options into a blank, so such a value would arrive changed.
        if (it.value().contains(QLatin1Char(';'))) {
            throw openError(QStringLiteral("Der Wert der Einstellung %1 darf kein „;“ enthalten.").arg(it.key()));
        }
        options.append(it.key() + QLatin1Char('=') + conninfoValue(it.value()));
    }
    options.sort();
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        fail(lead, db.lastError());
    m_engine = Engine::PostgreSQL;
    m_watchdog = std::make_unique<ServerWatchdog>();
    setServerLimits(givenOptions);
}

void Database::setServerLimits(const QString &givenOptions)
{
    QStringList calls;
    for (const ServerLimit &limit : serverLimits) {
        if (!givenOptions.contains(QLatin1String(limit.name))) {
            calls.append(QStringLiteral("set_config('%1', '%2s', true)")
                             .arg(QLatin1String(limit.name)).arg(limit.value.count()));
        }
    }
    m_transactionLimits = calls.isEmpty() ? QString() : QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
    if (givenOptions.contains(QLatin1String(statementLimit.name)))
        readAnswerLimit();
    else
        m_answerLimit = statementLimit.value + answerGrace;
}

// The statement_timeout that the connection string's Options set decides how long an answer is waited for.
void Database::readAnswerLimit()
{
    m_answerLimit = std::chrono::seconds(defaultConnectTimeoutSeconds);
    qlonglong statementTimeoutMs = -1;
    QSqlError error;
    {
        const ServerWatchdog::Scope answer = boundedWait();
        QSqlQuery query(handle());
        if (query.exec(QStringLiteral("SELECT setting::bigint FROM pg_settings WHERE name = 'statement_timeout'"))
            && query.next()) {
            statementTimeoutMs = query.value(0).toLongLong();
        } else {
            error = query.lastError();
        }
    }
    if (statementTimeoutMs < 0) {
        close();
        fail(openFailedLead, error);
    }
    m_answerLimit = statementTimeoutMs > 0 ? std::chrono::milliseconds(statementTimeoutMs) + answerGrace
                                           : std::chrono::milliseconds(0);
}

void Database::close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    m_watchdog.reset();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && handle().isOpen();
}

QString Database::engineSql(const QString &text) const
{
    return SqlDialect::engineSql(text, m_engine);
}

QSqlQuery Database::exec(const QString &text, const QVariantList &values, const QString &failureLead, Rows rows)
{
    requireOpen();
    const QString lead = failureLead.isEmpty() ? generalFailureLead() : failureLead;
    if (m_engine == Engine::PostgreSQL) {
        return PostgresResult::query(*this, engineSql(text).toUtf8(), bindableValues(values), lead,
                                     rows == Rows::ForwardOnly ? postgres::Rows::Streamed : postgres::Rows::Whole);
    }
    QSqlQuery query(handle());
    query.setForwardOnly(rows == Rows::ForwardOnly);
    if (!query.prepare(engineSql(text)))
        fail(lead, query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(bindable(value));
    if (!query.exec())
        fail(lead, query.lastError());
    return query;
}

QVariant Database::bindable(const QVariant &value) const
{
    return SqlDialect::bindable(value, m_engine);
}

QVariantList Database::bindableValues(const QVariantList &values) const
{
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant &value : values)
        bound.append(bindable(value));
    return bound;
}

void Database::fail(const QString &lead, const QSqlError &error) const
{
    const QString cause = m_watchdog && m_watchdog->hasFired()
        ? QStringLiteral("Der Datenbankserver hat %1 Sekunden lang nicht geantwortet; die Verbindung wurde "
                         "aufgegeben.").arg(std::chrono::duration_cast<std::chrono::seconds>(m_answerLimit).count())
        : failurecause::describe(error, handle());
    const QString detail = cause.isEmpty() ? engineMessage(error)
                                           : cause + QStringLiteral(" Die Datenbank meldet: ") + engineMessage(error);
    const QString message = m_settings.hideSecrets(lead + QStringLiteral(": ") + detail);
    if (isUniqueViolation(error))
        throw DuplicateKeyError(message);
    throw DatabaseError(message);
}

void Database::requireOpen() const
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
}

QString Database::generalFailureLead()
{
    return QStringLiteral("Die Datenbankabfrage ist fehlgeschlagen");
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

ServerWatchdog::Scope Database::boundedWait() const
{
    ServerWatchdog *watchdog = m_answerLimit.count() > 0 ? m_watchdog.get() : nullptr;
    return ServerWatchdog::Scope(watchdog, watchdog ? enginehandle::postgresSocket(handle()) : -1, m_answerLimit);
}
