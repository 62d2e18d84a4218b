/*
 * Turns the text of a failed PostgreSQL connection into a German explanation by trying an ordered
 * table of regular expressions against it. Each Cause pairs one pattern, which matches libpq's or
 * the server's English wording and, where listed, libpq's German translation, with a fixed UTF-8
 * sentence. cause scans the table from the top and returns the sentence of the first pattern found
 * anywhere in the message, or an empty string when none is found.
 */
#include "connectfailure.h"

#include <QRegularExpression>

namespace connectfailure {

namespace {

struct Cause
{
    QRegularExpression sign;  // a part of libpq's or the server's text that means this cause
    // The German explanation as a UTF-8 literal; cause converts it with QString::fromUtf8 so that
    // umlauts and the „“ quotes come out intact.
    const char *text;
};

// The first that matches counts: of several hosts, one that refused the password was reached, though another
// was not.
const Cause causes[] = {
    {QRegularExpression(QStringLiteral("no password supplied")),
     "Der Datenbankserver verlangt ein Passwort, und keines ist angegeben. Es gehört in die Verbindungszeichenfolge "
     "(Password=…) oder, besser, in die Datei ~/.pgpass des Benutzers, unter dem das Programm läuft: eine Zeile "
     "Host:Port:Datenbank:Benutzer:Passwort, die Datei nur für ihn lesbar (chmod 600 ~/.pgpass)."},
    {QRegularExpression(QStringLiteral("password authentication failed|Passwort-Authentifizierung")),
     "Der Datenbankserver hat die Anmeldung abgewiesen: Benutzer oder Passwort stimmen nicht. Den Benutzer (User ID) "
     "und das Passwort prüfen, in der Verbindungszeichenfolge oder in ~/.pgpass."},
    {QRegularExpression(QStringLiteral("no pg_hba\\.conf entry")),
     "Der Datenbankserver lässt diese Anmeldung von diesem Rechner aus nicht zu: in seiner Datei pg_hba.conf fehlt "
     "eine Zeile für diesen Rechner, Benutzer und diese Datenbank."},
    {QRegularExpression(QStringLiteral("role \".*\" does not exist|Rolle »[^«]*« existiert nicht")),
     "Den Benutzer gibt es auf dem Datenbankserver nicht. Den Benutzer (User ID) der Verbindungszeichenfolge prüfen."},
    {QRegularExpression(QStringLiteral("database \".*\" does not exist|Datenbank »[^«]*« existiert nicht")),
     "Die Datenbank gibt es auf dem Datenbankserver nicht. Den Namen (Database) der Verbindungszeichenfolge prüfen."},
    {QRegularExpression(QStringLiteral("too many connections|remaining connection slots")),
     "Der Datenbankserver nimmt keine weiteren Verbindungen an (max_connections). Später noch einmal versuchen."},
    {QRegularExpression(QStringLiteral("the database system is (starting up|shutting down|in recovery mode)")),
     "Der Datenbankserver startet gerade oder fährt herunter. In einigen Sekunden noch einmal versuchen."},
    {QRegularExpression(QStringLiteral("could not translate host name|konnte Hostnamen")),
     "Den Namen des Datenbankservers kennt die Namensauflösung dieses Rechners nicht. Den Host der "
     "Verbindungszeichenfolge prüfen."},
    {QRegularExpression(QStringLiteral("Connection refused|Is the server running|Läuft der Server")),
     "Unter dem Host und Port der Verbindungszeichenfolge nimmt kein Datenbankserver Verbindungen an. Läuft der "
     "Server, und stimmen Host und Port? Der Server lauscht nur an den Adressen seiner Einstellung listen_addresses."},
    {QRegularExpression(QStringLiteral("timeout expired|Timeout abgelaufen")),
     "Der Datenbankserver hat nicht rechtzeitig geantwortet (Connect Timeout). Ist sein Rechner erreichbar, oder "
     "hält eine Firewall die Verbindung auf?"},
    {QRegularExpression(QStringLiteral("No route to host|Network is unreachable")),
     "Der Rechner des Datenbankservers ist im Netz nicht erreichbar. Den Host der Verbindungszeichenfolge und das "
     "Netz prüfen."},
};

} // namespace

// A linear scan with no state. For "connection to server … failed: timeout expired" only the
// timeout pattern matches, so its sentence comes back; the message itself is not part of the
// result.
QString cause(const QString &libpqMessage)
{
    for (const Cause &candidate : causes) {
        // match searches the whole message, unanchored and case-sensitively, so a pattern only
        // needs a characteristic fragment, written in the exact capitalisation libpq uses.
        if (candidate.sign.match(libpqMessage).hasMatch())
            return QString::fromUtf8(candidate.text);
    }
    // Reached for a message that matches no pattern, an empty message included.
    return {};
}

} // namespace connectfailure
