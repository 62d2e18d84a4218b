/*
 * Opens a Database from its connection string and passes queries to the engine connection. open
 * closes any earlier connection, parses the string through parseSettings and dispatches on
 * Provider. openSqlite resolves and checks the file before SqliteConnection::open. openPostgres
 * translates each key to its libpq keyword, checks the server list and the session kind for
 * writers, and rejects stray ';' before PostgresConnection::open. Failures of this step throw
 * DatabaseError led by openfailure::lead(). exec and readRows need an open connection; they
 * rewrite the text with engineSql and convert the values with bindable first.
 */
#include "database.h"

#include "openfailure.h"
#include "plattwarterror.h"
#include "postgresconnection.h"
#include "postgreshosts.h"
#include "sqliteconnection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const QString supportedProviders =
    QStringLiteral("Unterstützt werden die Provider SQLite (Provider=SQLite;Data Source=<Datei>) und "
                   "PostgreSQL (Provider=PostgreSQL;Host=…;Port=…;Database=…;User ID=…;Password=…).");

// Connection string keys for PostgreSQL, in ConnectionString::normalizedKey form, with the libpq keyword
// each one stands for.
const QHash<QString, QString> &postgresKeywords()
{
    // Built once, on first use. Each libpq keyword is stored under its normalized form, so
    // "Connect Timeout" and "connect_timeout" both become connecttimeout and map to
    // connect_timeout.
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
        // ADO names whose normalized form differs from their libpq keyword: Database, User ID and
        // Pwd.
        map.insert(QStringLiteral("database"), QStringLiteral("dbname"));
        map.insert(QStringLiteral("userid"), QStringLiteral("user"));
        map.insert(QStringLiteral("pwd"), QStringLiteral("password"));
        return map;
    }();
    return keywords;
}

// An error of the connection step that no engine reported.
DatabaseError openError(const QString &detail)
{
    return DatabaseError(openfailure::lead() + QStringLiteral(": ") + detail);
}

const QString sessionAttrsKey = QStringLiteral("target_session_attrs");

// Checks the server list of the libpq settings. A writer given several servers and no session kind
// takes the first one that accepts writes, never a standby.
void chooseServers(QHash<QString, QString> &values, Database::Access access)
{
    // postgreshosts::normalize takes values by reference and returns the number of servers. Its
    // own DatabaseError is thrown again with the common lead.
    int servers = 1;
    try {
        servers = postgreshosts::normalize(values);
    } catch (const DatabaseError &error) {
        throw openError(error.message());
    }
    // An explicit target_session_attrs is never overridden, and a reader never gets one. A writer
    // with two servers and no setting gets read-write.
    if (access == Database::Access::Write && servers > 1 && !values.contains(sessionAttrsKey))
        values.insert(sessionAttrsKey, QStringLiteral("read-write"));
}

// Where libpq is to pick a server of one kind, a failed connection may mean that none of that kind answered.
QString openLead(const QString &sessionAttrs)
{
    if (sessionAttrs.isEmpty() || sessionAttrs == QLatin1String("any"))
        return openfailure::lead();
    return openfailure::lead() + QStringLiteral(" (gesucht wurde ein Server mit einer Sitzung der Art „%1“, "
                                                "Target Session Attrs)").arg(sessionAttrs);
}

// "Provider=SQLite;…" written as the line of "plattwart.ini" leaves the string starting with the bare name.
void rejectBareProvider(const QString &text)
{
    // The text before the first ';', compared case-insensitively. "SQLite;Data Source=x" yields
    // SQLite and is refused with a hint, which runs before parse, where that part would only fail
    // for lacking '='.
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

// Keys compare through sameKey, so Data_Source and datasource pass; the first unknown key throws,
// named as written.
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
    // Walks the '/'-separated names from the top, leaving out the last one, the file itself: for
    // /srv/db/p.sqlite it checks /srv, then /srv/db. A name that is missing or not a folder ends
    // the walk with an empty QFileInfo, whose exists() is false.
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
    // A folder is passed with execute permission and a file is opened with read permission, so
    // isDir() decides which group bit is checked.
    const QFileDevice::Permission groupMay = closed.isDir() ? QFileDevice::ExeGroup : QFileDevice::ReadGroup;
    if (!closed.permission(groupMay))
        return QStringLiteral("%1 darf nur der Eigentümer „%2“ öffnen.").arg(what, closed.owner());
    return QStringLiteral("%1 dürfen nur der Eigentümer „%2“ und die Gruppe „%3“ öffnen. Wer die Datenbank öffnen soll, "
                          "gehört in die Gruppe „%3“ (adduser BENUTZER %3, danach neu anmelden).")
        .arg(what, closed.owner(), closed.group());
}

// A ';' in a libpq setting is refused: the ADO form ends a value there unless it is quoted, so a value
// that holds one most likely holds a second setting too. The database, the user and the password are names
// and secrets that may hold any character.
void rejectSemicolons(const QHash<QString, QString> &values)
{
    // Listed by libpq keyword, after translation, so Database, User ID and Pwd are covered too.
    static const QStringList anyCharacter = {QStringLiteral("dbname"), QStringLiteral("user"),
                                             QStringLiteral("password")};
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!anyCharacter.contains(it.key()) && it.value().contains(QLatin1Char(';')))
            throw openError(QStringLiteral("Der Wert der Einstellung %1 darf kein „;“ enthalten.").arg(it.key()));
    }
}

} // namespace

Database::Database() = default;

Database::~Database() = default;

// Takes effect at the next open(); an open connection is left as it is. setAccess and
// setBaseDirectory behave the same way.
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
    // Closing and resetting the engine first means a failing open leaves the Database closed with
    // Engine::None.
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

// Example: "User ID" normalizes to userid and gives user; an unknown key gives an empty string.
QString Database::libpqKeyword(const QString &key)
{
    return postgresKeywords().value(ConnectionString::normalizedKey(key));
}

void Database::openSqlite(const ConnectionString &settings)
{
    // Only Provider and Data Source are accepted for SQLite.
    rejectUnknownKeys(settings, {QStringLiteral("Provider"), QStringLiteral("Data Source")}, QStringLiteral("SQLite"));
    const QString dataSource = settings.value(QStringLiteral("Data Source"));
    if (dataSource.isEmpty()) {
        throw openError(QStringLiteral("Die Verbindungszeichenfolge nennt keine Datenbankdatei (Data Source=<Datei>)."));
    }
    // Without a base directory, the process's current directory at the time of open is used.
    const QDir base(m_baseDirectory.isEmpty() ? QDir::currentPath() : m_baseDirectory);
    // QDir would take a name that starts with ':' for one of Qt's resources.
    const QString fileName = dataSource.startsWith(QLatin1Char(':')) ? QStringLiteral("./") + dataSource : dataSource;
    // absoluteFilePath keeps an absolute name and joins a relative one to base, and cleanPath
    // folds . and .. away: base /etc/pw with ../daten/p.db gives /etc/daten/p.db.
    const QString path = QDir::cleanPath(base.absoluteFilePath(fileName));
    const QFileInfo file(path);
    // exists() is also false when a folder above cannot be passed, so the folders are checked to
    // tell a denied access from a missing file.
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
    // m_engine is set only after the engine has opened, so a throwing open leaves it None.
    m_connection = SqliteConnection::open(path, settings);
    m_engine = Engine::SQLite;
}

void Database::openPostgres(const ConnectionString &settings)
{
    QHash<QString, QString> values;     // libpq keyword -> value
    // Every key but Provider must translate. When two keys map to one keyword, the later value
    // replaces the earlier, as value() does: Database=a;dbname=b connects to b.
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
    // chooseServers runs before openLead reads target_session_attrs, so a read-write demand it
    // adds also shows in the failure lead. Semicolons are checked on the final values.
    chooseServers(values, m_access);
    rejectSemicolons(values);
    m_connection = PostgresConnection::open(values, openLead(values.value(sessionAttrsKey)), settings);
    m_engine = Engine::PostgreSQL;
}

void Database::close()
{
    m_connection.reset();
}

bool Database::isOpen() const
{
    return m_connection != nullptr;
}

bool Database::isLost() const
{
    return m_connection && m_connection->isLost();
}

// Uses the engine of the current connection, which is Engine::None when none was opened.
QString Database::engineSql(const QString &text) const
{
    return SqlDialect::engineSql(text, m_engine);
}

// Throws before any conversion when the connection is closed; the text reaches the engine as UTF-8
// bytes.
QueryResult Database::exec(const QString &text, const QVariantList &values, const QString &failureLead, Rows rows)
{
    EngineConnection &connection = openConnection();
    return connection.exec(engineSql(text).toUtf8(), bindableValues(values), leadOrGeneral(failureLead), rows);
}

void Database::readRows(const QString &text, const QVariantList &values, const RowHandler &onRow,
                        const QString &failureLead)
{
    EngineConnection &connection = openConnection();
    connection.readRows(engineSql(text).toUtf8(), bindableValues(values), onRow, leadOrGeneral(failureLead));
}

QVariant Database::bindable(const QVariant &value) const
{
    return SqlDialect::bindable(value, m_engine);
}

// Order is kept, so the i-th value still binds to the i-th '?'.
QVariantList Database::bindableValues(const QVariantList &values) const
{
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant &value : values)
        bound.append(bindable(value));
    return bound;
}

QString Database::transactionLimits() const
{
    return m_connection ? m_connection->transactionLimits() : QString();
}

EngineConnection &Database::openConnection() const
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    return *m_connection;
}

QString Database::leadOrGeneral(const QString &failureLead)
{
    return failureLead.isEmpty() ? QStringLiteral("Die Datenbankabfrage ist fehlgeschlagen") : failureLead;
}
