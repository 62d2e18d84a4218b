/*
 * Query collects a statement as lines, plus named values. open joins the lines, turns each :name
 * into '?' with its value in order, runs the statement through Database::exec, and keeps the
 * QueryResult. first, next and value then walk that result. The row count is taken from the
 * result's size, which is -1 when forward-only.
 */
#include "query.h"

#include "database.h"
#include "plattwarterror.h"
#include "sqldialect.h"

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// text with each :name outside quotes as '?', and the names' values in the order they stand; a name
// without a value binds NULL. PostgreSQL's "::" casts stay as they are.
QString positionalText(const QString &text, const QVariantMap &named, QVariantList &values)
{
    // Returns how many characters it consumed. With id bound as 5, "x = :id::int and y = :id"
    // becomes "x = ?::int and y = ?" with values [5, 5]. A ':' at the very end is kept as it
    // stands.
    const auto bindName = [&named, &values](const QString &sql, qsizetype i, QString &result) -> qsizetype {
        if (sql.at(i) != QLatin1Char(':') || i + 1 >= sql.size())
            return 0;
        if (sql.at(i + 1) == QLatin1Char(':')) {
            result += QStringLiteral("::");
            return 2;
        }
        if (!isNameStart(sql.at(i + 1)))
            return 0;
        qsizetype end = i + 1;
        while (end < sql.size() && isNamePart(sql.at(end)))
            ++end;
        // The map is looked up with the colon included, as ":id". A missing name gives an invalid
        // QVariant, which binds NULL.
        values.append(named.value(sql.mid(i, end - i)));
        result += QLatin1Char('?');
        return end - i;
    };
    return SqlDialect::rewriteOutsideQuotes(text, bindName);
}

} // namespace

Query::Query(Database &database)
    : m_database(database)
{
}

void Query::clear()
{
    // Releases the open result before the text and the values go.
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
    // The previous result is released before the new statement runs, since a forward-only one may
    // still hold its statement and connection.
    close();
    QVariantList values;
    const QString positional = positionalText(text(), m_values, values);
    m_result = m_database.exec(positional, values, failureLead(),
                               m_forwardOnly ? Database::Rows::ForwardOnly : Database::Rows::Scrollable);
    // A forward-only result gives -1 here.
    m_rowCount = m_result.size();
    m_open = true;
}

void Query::close()
{
    // Assigning an empty result destroys the old one and gives back its statement.
    m_result = QueryResult();
    m_open = false;
    m_rowCount = 0;
}

int Query::recordCount() const
{
    return m_rowCount;
}

bool Query::first()
{
    return m_open && m_result.first();
}

bool Query::next()
{
    // A forward-only query reads its rows as it goes: a failure after the first rows throws here.
    return m_open && m_result.next();
}

QString Query::failureLead()
{
    return QStringLiteral("Die Abfrage ist fehlgeschlagen");
}

QVariant Query::value(const QString &column) const
{
    // Checked before the column lookup, so a query off its rows reports that first, even for a
    // wrong column name.
    if (!m_open || !m_result.isValid())
        throw DatabaseError(QStringLiteral("Die Abfrage steht auf keiner Zeile (Spalte „%1“).").arg(column));
    const int index = m_result.indexOf(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Die Spalte „%1“ gibt es im Ergebnis der Abfrage nicht.").arg(column));
    return m_result.value(index);
}

int Query::intValue(const QString &column) const
{
    const QVariant v = value(column);
    bool ok = false;
    const int result = v.toInt(&ok);
    // A NULL is refused together with any value that does not convert to an int.
    if (v.isNull() || !ok)
        throw DatabaseError(QStringLiteral("Der Wert der Spalte „%1“ ist keine ganze Zahl.").arg(column));
    return result;
}
