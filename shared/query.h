#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

class Database;

// The query component: a text given as lines, named parameters, the exact row count, and walking rows.
class Query
{
public:
    explicit Query(Database &database);

    void clear();                       // drops the text and the parameters, closes
    void addLine(const QString &line);
    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }
    void bindValue(const QString &name, const QVariant &value);   // name as ":name"

    void open();                        // runs the lines; throws DatabaseError
    void close();
    bool isOpen() const { return m_open; }

    int recordCount() const;            // exact number of result rows
    bool first();
    bool next();
    QVariant value(const QString &column) const;  // by name, case-insensitive
    int intValue(const QString &column) const;    // throws when the value is no integer

    QSqlQuery &sqlQuery() { return m_query; }

private:
    Database &m_database;
    QStringList m_lines;
    QVariantMap m_values;
    QSqlQuery m_query;
    bool m_open = false;
    int m_rowCount = 0;
};
