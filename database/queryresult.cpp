/*
 * Holds a statement's rows, either all read at construction (scrollable) or read one at a time
 * from a RowSource (forward-only). m_at and m_onRow track the position in both modes, and
 * currentRow picks the row from m_all or m_current.
 */
#include "queryresult.h"

#include "rowsource.h"

QueryResult::QueryResult() = default;

QueryResult::QueryResult(const QStringList &columns, std::unique_ptr<RowSource> source, Rows rows)
    : m_columns(columns)
    , m_rows(rows)
    , m_source(std::move(source))
{
    // A scrollable result reads every row here and then drops the source, releasing the engine's
    // statement at once.
    if (m_rows == Rows::ForwardOnly)
        return;
    QVariantList row;
    while (m_source->fetch(row))
        m_all.append(row);
    m_source.reset();
}

QueryResult::~QueryResult() = default;
QueryResult::QueryResult(QueryResult &&other) noexcept = default;
QueryResult &QueryResult::operator=(QueryResult &&other) noexcept = default;

bool QueryResult::next()
{
    m_onRow = false;
    if (m_rows == Rows::Scrollable) {
        // m_at stops at the row count. With 2 rows, next gives rows 0 and 1, then false with m_at
        // at 2, and stays there on later calls.
        m_at = std::min(m_at + 1, int(m_all.size()));
        m_onRow = m_at < m_all.size();
        return m_onRow;
    }
    if (!m_source)
        return false;
    // A failing fetch throws straight through; at the end of the rows, finish releases the source.
    if (!m_source->fetch(m_current)) {
        finish();
        return false;
    }
    ++m_at;
    m_onRow = true;
    return true;
}

bool QueryResult::first()
{
    // A forward-only result can only take its first row while m_at is still -1.
    if (m_rows == Rows::ForwardOnly)
        return m_at < 0 && next();
    m_at = -1;
    return next();
}

const QVariantList &QueryResult::currentRow() const
{
    // Off the rows, a static empty list is returned, so value() gives a null QVariant.
    static const QVariantList none;
    if (!m_onRow)
        return none;
    return m_rows == Rows::Scrollable ? m_all.at(m_at) : m_current;
}

QVariant QueryResult::value(int column) const
{
    const QVariantList &row = currentRow();
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

bool QueryResult::isNull(int column) const
{
    return value(column).isNull();
}

int QueryResult::size() const
{
    return m_rows == Rows::Scrollable ? int(m_all.size()) : -1;
}

int QueryResult::indexOf(const QString &name) const
{
    for (int column = 0; column < m_columns.size(); ++column) {
        if (m_columns.at(column).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void QueryResult::finish()
{
    // Without a source, a forward-only next() returns false from then on.
    m_source.reset();
    m_all.clear();
    m_current.clear();
    m_onRow = false;
}
