/*
 * Checks libpq's comma-separated host, hostaddr and port settings and writes them back in place.
 * The host and address lists must have the same length, and the port list must have one entry or
 * one per server. entries splits and trims a list, checkedPort validates each port, and store
 * writes a list back or removes a key whose list is empty.
 */
#include "postgreshosts.h"

#include "plattwarterror.h"

#include <QLocale>
#include <QStringList>

namespace postgreshosts {

namespace {

const QString hostKey = QStringLiteral("host");
const QString hostAddrKey = QStringLiteral("hostaddr");
const QString portKey = QStringLiteral("port");

// The entries of the list under keyword, blanks around them dropped; none for an absent or empty value.
QStringList entries(const QHash<QString, QString> &settings, const QString &keyword)
{
    const QString value = settings.value(keyword).trimmed();
    if (value.isEmpty())
        return {};
    // An empty entry, as in "db1,,db2" or after a trailing comma, throws instead of being dropped.
    QStringList list = value.split(QLatin1Char(','));
    for (QString &entry : list) {
        entry = entry.trimmed();
        if (entry.isEmpty()) {
            throw DatabaseError(QStringLiteral("Die Liste „%1“ der Einstellung %2 enthält einen leeren Eintrag.")
                                .arg(value, keyword));
        }
    }
    return list;
}

QString checkedPort(const QString &entry)
{
    const QString text = entry.trimmed();
    bool ok = false;
    // toInt fails on an empty or non-numeric text. The number is written anew, so " 05432" comes
    // back as "5432".
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw DatabaseError(QStringLiteral("Die Portnummer „%1“ ist ungültig.").arg(text));
    return QString::number(port);
}

QString count(qsizetype n)
{
    // Formats with the default locale.
    return QLocale().toString(n);
}

void store(QHash<QString, QString> &settings, const QString &keyword, const QStringList &list)
{
    if (list.isEmpty())
        settings.remove(keyword);
    else
        settings.insert(keyword, list.join(QLatin1Char(',')));
}

} // namespace

int normalize(QHash<QString, QString> &settings)
{
    const QStringList hosts = entries(settings, hostKey);
    const QStringList addresses = entries(settings, hostAddrKey);
    // Every port entry is checked, an empty one too: "Port=" names no port.
    QStringList ports = settings.contains(portKey) ? settings.value(portKey).split(QLatin1Char(',')) : QStringList();
    if (!hosts.isEmpty() && !addresses.isEmpty() && hosts.size() != addresses.size()) {
        throw DatabaseError(QStringLiteral("Host und HostAddr nennen verschieden viele Einträge (%1 und %2); "
                                           "jeder Host braucht seine Adresse.")
                                .arg(count(hosts.size()), count(addresses.size())));
    }
    // At least one server even when neither list is given; Host=a,b without HostAddr gives 2.
    const qsizetype servers = qMax<qsizetype>(1, qMax(hosts.size(), addresses.size()));
    // With 2 servers, Port=5432 and Port=5432,5433 pass, but Port=1,2,3 throws. No port, or a
    // single one, serves every server.
    if (ports.size() > 1 && ports.size() != servers) {
        throw DatabaseError(QStringLiteral("Die Verbindungszeichenfolge nennt %1 Server, aber %2 Ports; es braucht "
                                           "einen Port für alle Server oder einen für jeden.")
                                .arg(count(servers), count(ports.size())));
    }
    for (QString &port : ports)
        port = checkedPort(port);
    store(settings, hostKey, hosts);
    store(settings, hostAddrKey, addresses);
    store(settings, portKey, ports);
    return int(servers);
}

} // namespace postgreshosts
