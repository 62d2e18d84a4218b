#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// A table component: opened to check that the table is there, then rows are appended and posted at once.
class Table
{
public:
    Table(Database &database, const QString &name, const QStringList &columns);

    void open();    // throws DatabaseError when the table cannot be read
    void close();
    bool isOpen() const { return m_open; }

    // Inserts one row with values in column order and posts it; an invalid QVariant stores NULL.
    void append(const QVariantList &values);
    // As append, and returns the value the database assigned to idColumn (INSERT ... RETURNING on
    // PostgreSQL). Throws DuplicateKeyError on a unique-key collision.
    int appendReturningId(const QVariantList &values, const QString &idColumn);

private:
    Database &m_database;
    QString m_name;
    QStringList m_columns;
    bool m_open = false;
};
