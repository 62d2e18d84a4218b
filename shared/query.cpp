/*
 * Wraps a QSqlQuery that is built from text lines and named values and is run only by open. open
 * closes any earlier result, prepares the joined lines through the database's engineSql, binds
 * each value through bindable and executes. It then records the row count before the cursor is
 * handed to first, next and value. clear and close leave the object reusable. value and intValue
 * throw DatabaseError unless open has succeeded and a row is current.
 */
#include "query.h"

#include "database.h"

#include "plattwarterror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// The exact row count of a query that can go back; it then stands before its first row again.
int countRows(QSqlQuery &query)
{
    int count = 0;
    // Example: a scrollable SQLite result of 3 rows lands on the last row at index 2, giving 2 + 1
    // = 3; an empty one gives 0, and a statement that is no SELECT counts 0.
    if (query.isSelect() && query.driver()->hasFeature(QSqlDriver::QuerySize))
        count = query.size();
    else if (query.isSelect())
        // SQLite cannot tell the size: walk to the end, which also ends SQLite's read of the file.
        count = query.last() ? query.at() + 1 : 0;
    // Rewinds so that the caller's first next() returns the first row.
    query.seek(QSql::BeforeFirstRow);
    return count;
}

} // namespace

Query::Query(Database &database)
    : m_database(database)
{
}

void Query::clear()
{
    close();
    m_lines.clear();
    m_values.clear();
}

void Query::addLine(const QString &line)
{
    m_lines.append(line);
}

void Query::setLines(const QStringList &lines)
{
    m_lines = lines;
}

QString Query::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void Query::bindValue(const QString &name, const QVariant &value)
{
    m_values.insert(name, value);
}

void Query::setForwardOnly(bool forwardOnly)
{
    m_forwardOnly = forwardOnly;
}

void Query::open()
{
    close();
    if (!m_database.isOpen())
        throw DatabaseError(QStringLiteral("Die Verbindung zur Datenbank ist nicht geöffnet."));
    const QString lead = QStringLiteral("Die Abfrage ist fehlgeschlagen");
    QSqlQuery query(m_database.handle());
    query.setForwardOnly(m_forwardOnly);
    // The scope object lives until open returns, so it spans prepare, exec and the row count.
    const ServerWatchdog::Scope answer = m_database.boundedWait();
    if (!query.prepare(m_database.engineSql(text())))
        m_database.fail(lead, query.lastError());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        query.bindValue(it.key(), m_database.bindable(it.value()));
    if (!query.exec())
        m_database.fail(lead, query.lastError());

    // A forward-only cursor cannot go back after counting, so its count stays -1.
    m_rowCount = m_forwardOnly ? -1 : countRows(query);
    m_query = std::move(query);
    m_open = true;
}

void Query::close()
{
    m_query.finish();
    m_query = QSqlQuery();
    m_open = false;
    m_rowCount = 0;
}

int Query::recordCount() const
{
    return m_rowCount;
}

bool Query::first()
{
    return m_open && m_query.first();
}

bool Query::next()
{
    return m_open && m_query.next();
}

QVariant Query::value(const QString &column) const
{
    if (!m_open || !m_query.isValid())
        throw DatabaseError(QStringLiteral("Die Abfrage steht auf keiner Zeile (Spalte „%1“).").arg(column));
    const int index = m_query.record().indexOf(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ gibt es im Ergebnis der Abfrage nicht.").arg(column));
    return m_query.value(index);
}

int Query::intValue(const QString &column) const
{
    const QVariant v = value(column);
    bool ok = false;
    const int result = v.toInt(&ok);
    if (v.isNull() || !ok)
        throw DatabaseError(QStringLiteral("Der Wert der Spalte „%1“ ist keine ganze Zahl.").arg(column));
    return result;
}
