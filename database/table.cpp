#include "table.h"

#include "database.h"
#include "plattwarterror.h"

Table::Table(Database &database, const QString &name, const QStringList &columns)
    : m_database(database)
    , m_name(name)
    , m_columns(columns)
{
}

void Table::open()
{
    close();
    const QString lead = QStringLiteral("Die Tabelle „%1“ kann nicht geöffnet werden").arg(m_name);
    const QStringList present = catalogueColumns(lead);
    if (present.isEmpty())
        throw DatabaseError(lead + QStringLiteral(": ") + absenceReason(lead));
    for (const QString &column : std::as_const(m_columns)) {
        if (!present.contains(column, Qt::CaseInsensitive))
            throw DatabaseError(lead + QStringLiteral(": Die Spalte „%1“ fehlt.").arg(column));
    }
    m_open = true;
}

// Looks the table up in the catalogue instead of reading from it, so that a table the connection may
// only append to (the recorder's role on a shared server) opens as well. A failing lookup (a lost
// connection, say) throws with the engine's own message.
QStringList Table::catalogueColumns(const QString &lead) const
{
    const bool sqlite = m_database.engine() == Database::Engine::SQLite;
    QueryResult query = m_database.exec(
        sqlite ? QStringLiteral("SELECT name FROM pragma_table_info(?)")
               : QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) "
                                "AND attnum > 0 AND NOT attisdropped"),
        {m_name}, lead);
    QStringList columns;
    while (query.next())
        columns.append(query.value(0).toString());
    return columns;
}

// Why a table is not found: on PostgreSQL it may stand in a schema of the search path that the
// login may not use, which hides it as if it were missing.
QString Table::absenceReason(const QString &lead) const
{
    if (m_database.engine() == Database::Engine::PostgreSQL) {
        QueryResult query = m_database.exec(
            QStringLiteral("SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relname = lower(?) AND NOT has_schema_privilege(n.oid, 'USAGE') "
                           "AND quote_ident(n.nspname) = ANY (string_to_array(replace(current_setting('search_path'), "
                           "' ', ''), ',')) ORDER BY n.nspname"),
            {m_name}, lead);
        if (query.next()) {
            return QStringLiteral("Sie steht im Schema „%1“, das diese Anmeldung nicht benutzen darf "
                                  "(es fehlt das Recht USAGE).").arg(query.value(0).toString());
        }
    }
    return QStringLiteral("Sie fehlt in der Datenbank.");
}

void Table::close()
{
    m_open = false;
}

void Table::append(const QVariantList &values)
{
    m_database.exec(insertText(values), values, insertFailedLead());
}

int Table::appendReturningId(const QVariantList &values, const QString &idColumn)
{
    QueryResult inserted = m_database.exec(insertText(values) + QStringLiteral(" RETURNING ") + idColumn, values,
                                           insertFailedLead());
    bool ok = false;
    const int id = inserted.next() ? inserted.value(0).toInt(&ok) : 0;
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
