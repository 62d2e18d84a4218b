/*
 * Maps an engine failure to a German sentence that a user can act on, or to an empty text. SQLite
 * failures are told apart by their extended result code, with the system errno and the database's
 * file path read from the connection. PostgreSQL failures are told apart by their SQLSTATE, with
 * the connection's status and its reported in_hot_standby parameter. Texts shared by both engines
 * are defined once, so the same cause reads alike on either engine.
 */
#include "failurecause.h"

#include "systemerror.h"

#include <QDir>
#include <QFileInfo>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace failurecause {

namespace {

const QString noRoom = QStringLiteral("Auf dem Datenträger der Datenbank ist kein Platz mehr.");
const QString lostConnection = QStringLiteral("Die Verbindung zum Datenbankserver ist abgebrochen.");
const QString missingRight = QStringLiteral("Der Anmeldung an der Datenbank fehlt das Recht dazu.");
// The schemas' one refusal by a trigger: a row dated after tomorrow by the database's clock.
const QString futureRow = QStringLiteral("Die Datenbank nimmt keine Zeile an, die nach ihrem morgigen Tag datiert ist; "
                                         "die Uhr dieses Rechners geht vor.");

// The folder of an SQLite database that this process may not write: SQLite keeps its "-wal" and
// "-shm" files there, even for reading a database in WAL mode.
QString readOnlyFolder(sqlite3 *connection)
{
    // Without a file name there is no folder to name, and the caller uses its own text.
    const char *file = sqlite3_db_filename(connection, "main");
    if (!file || !*file)
        return {};
    const QFileInfo database(QString::fromLocal8Bit(file));
    const QFileInfo folder(database.absolutePath());
    // A folder is named only when this process cannot write it.
    if (folder.isWritable())
        return {};
    return QStringLiteral("Der Ordner „%1“ der Datenbank ist schreibgeschützt; SQLite legt dort die Dateien "
                          "„%2-wal“ und „%2-shm“ an.").arg(QDir::toNativeSeparators(folder.filePath()), database.fileName());
}

// A write into a read-only session: on a hot standby, which the server reports as in_hot_standby, or in a
// session or transaction that is read-only by its settings.
QString readOnly(pg_conn *connection)
{
    // A null connection, or a server that does not report the parameter, leads to the general
    // read-only text.
    const char *standby = connection ? PQparameterStatus(connection, "in_hot_standby") : nullptr;
    if (standby && qstrcmp(standby, "on") == 0) {
        return QStringLiteral("Der Datenbankserver ist ein Standby und nimmt nur lesende Anweisungen an; geschrieben "
                              "wird auf dem Primärserver. Zum Aufzeichnen die Verbindungszeichenfolge auf den "
                              "Primärserver richten oder alle Server nennen (Host=…,…) und Target Session "
                              "Attrs=read-write.");
    }
    return QStringLiteral("Die Datenbank nimmt nur lesende Anweisungen an.");
}

} // namespace

QString sqlite(int extendedCode, sqlite3 *connection)
{
    // This trigger refusal is matched on the full extended code, before the masking below reduces
    // it to its primary code.
    if (extendedCode == SQLITE_CONSTRAINT_TRIGGER)
        return futureRow;
    // The low eight bits are the primary code, so every extended variant of SQLITE_IOERR, for one,
    // reaches the SQLITE_IOERR case.
    const int code = extendedCode & 0xff;
    // The system error is used only to tell whether an I/O error comes from a full disk.
    const int systemError = connection ? sqlite3_system_errno(connection) : 0;
    switch (code) {
    case SQLITE_FULL:
        return noRoom;
    case SQLITE_IOERR:
        return systemerror::isNoRoom(systemError) ? noRoom : QString();
    case SQLITE_READONLY: {
        // The unwritable folder is named when it is the reason; otherwise the file itself is
        // blamed.
        const QString folder = connection ? readOnlyFolder(connection) : QString();
        return folder.isEmpty() ? QStringLiteral("Die Datenbankdatei ist schreibgeschützt.") : folder;
    }
    case SQLITE_CANTOPEN:
        // A file that cannot be opened gets a cause only when its folder is unwritable.
        return connection ? readOnlyFolder(connection) : QString();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Ein anderes Programm hält die Datenbank länger gesperrt als gewartet wird.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return missingRight;
    default:
        return {};
    }
}

QString postgres(const QByteArray &state, pg_conn *connection)
{
    // Checked first, so that a lost connection wins over any more specific state the failure
    // carries.
    if (state.startsWith("08") || state.startsWith("57P0")
        || (connection && PQstatus(connection) == CONNECTION_BAD)) {
        return lostConnection;
    }
    if (state == "42501")
        return missingRight;
    if (state == "PWZ01")
        return futureRow;
    if (state == "53100")
        return QStringLiteral("Auf dem Datenträger des Datenbankservers ist kein Platz mehr.");
    if (state == "25006")
        return readOnly(connection);
    if (state == "55P03") {
        return QStringLiteral("Eine andere Sitzung hält eine Sperre länger, als gewartet wird (lock_timeout).");
    }
    if (state == "57014")
        return QStringLiteral("Die Anweisung dauerte länger, als sie darf (statement_timeout).");
    if (state == "25P03") {
        return QStringLiteral("Die Transaktion blieb länger untätig, als sie darf "
                              "(idle_in_transaction_session_timeout).");
    }
    // Any other state, an empty one too, gives no cause.
    return {};
}

} // namespace failurecause
