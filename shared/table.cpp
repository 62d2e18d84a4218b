#include "table.h"

#include "database.h"
#include "plattwarterror.h"

#include <QSqlRecord>

Table::Table(Database &database, const QString &name, const QStringList &columns)
    : m_database(database)
    , m_name(name)
    , m_columns(columns)
{
}

void Table::open()
{
    close();
    // Looks the table up in the catalogue instead of reading from it, so that a table the connection may
    // only append to (the recorder's role on a shared server) opens as well.
    // PostgreSQL keeps unquoted names in lower case.
    const bool folded = m_database.engine() == Database::Engine::PostgreSQL;
    const QSqlRecord record = m_database.handle().record(folded ? m_name.toLower() : m_name);
    const QString lead = QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden").arg(m_name);
    if (record.isEmpty())
        throw DatabaseError(lead + QStringLiteral(": Sie fehlt in der Datenbank."));
    for (const QString &column : std::as_const(m_columns)) {
        if (!record.contains(column))
            throw DatabaseError(lead + QStringLiteral(": Die Spalte „%1“ fehlt.").arg(column));
    }
    m_open = true;
}

void Table::close()
{
    m_open = false;
}

void Table::append(const QVariantList &values)
{
    m_database.exec(insertText(values), values, insertFailedLead()).finish();
}

int Table::appendReturningId(const QVariantList &values, const QString &idColumn)
{
    QSqlQuery query = m_database.exec(insertText(values) + QStringLiteral(" RETURNING ") + idColumn, values,
                                      insertFailedLead());
    bool ok = false;
    const int id = query.next() ? query.value(0).toInt(&ok) : 0;
    // Until the statement is finished, SQLite keeps the insertion's write transaction open.
    query.finish();
    if (!ok) {
        throw DatabaseError(QStringLiteral("%1: Die Datenbank hat keinen Wert für %2 geliefert.")
                                .arg(insertFailedLead(), idColumn));
    }
    return id;
}

QString Table::insertText(const QVariantList &values) const
{
    if (!m_open)
        throw DatabaseError(QStringLiteral("Die Tabelle „%1“ ist nicht geöffnet.").arg(m_name));
    if (values.size() != m_columns.size()) {
        throw DatabaseError(QStringLiteral("%1: %2 Werte für %3 Spalten.")
                                .arg(insertFailedLead()).arg(values.size()).arg(m_columns.size()));
    }
    QStringList placeholders;
    for (qsizetype i = 0; i < values.size(); ++i)
        placeholders.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_name, m_columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

QString Table::insertFailedLead() const
{
    return QStringLiteral("Die Zeile konnte nicht in die Tabelle „%1“ eingefügt werden").arg(m_name);
}
