#pragma once

#include "queryresult.h"

#include <QStringList>
#include <QVariant>

class Database;

// The query component: a text given as lines, named parameters, the exact row count, and walking rows.
// The text passes SqlDialect::engineSql, so #MM/DD/YYYY# literals work on every engine.
class Query
{
public:
    explicit Query(Database &database);

    void clear();                       // drops the text and the parameters, closes
    void addLine(const QString &line);
    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }
    QString text() const;               // the lines joined with line breaks
    void bindValue(const QString &name, const QVariant &value);   // name as ":name"
    // A forward-only query reads its rows once, from first to last, and keeps none of them: open() does
    // not count them, recordCount() is -1, and first() works only before the first next().
    void setForwardOnly(bool forwardOnly);

    // Runs the text; throws DatabaseError. Afterwards the query stands before its first row.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const;            // exact number of result rows; -1 when forward-only
    bool first();
    bool next();
    // The column of the current row by name, case-insensitive; throws DatabaseError for an unknown
    // column or when the query stands on no row.
    QVariant value(const QString &column) const;
    int intValue(const QString &column) const;    // throws when the value is no integer

private:
    static QString failureLead();

    Database &m_database;
    QStringList m_lines;
    QVariantMap m_values;
    QueryResult m_result;
    bool m_open = false;
    bool m_forwardOnly = false;
    int m_rowCount = 0;
};
