#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// A table component: opened to check that the table and its columns exist, then rows are
// appended, each posted at once unless the caller holds a Transaction. Table and column names are
// the program's constants, never outside input.
class Table
{
public:
    Table(Database &database, const QString &name, const QStringList &columns);

    // Throws DatabaseError when the table or one of its columns is missing, hidden from this login,
    // or the lookup itself fails; the message keeps the engine's own text.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    QString name() const { return m_name; }

    // Inserts one row with values in column order and posts it; an invalid QVariant stores NULL.
    // QDate and QTime values are stored in the engine's date and time form (SqlDialect::bindable).
    void append(const QVariantList &values);
    // As append, and returns the value the database assigned to idColumn (INSERT ... RETURNING).
    // Throws DuplicateKeyError on a unique-key collision.
    int appendReturningId(const QVariantList &values, const QString &idColumn);

private:
    QStringList catalogueColumns(const QString &lead) const;
    QString absenceReason(const QString &lead) const;
    QString insertText(const QVariantList &values) const;
    QString insertFailedLead() const;

    Database &m_database;
    QString m_name;
    QStringList m_columns;
    bool m_open = false;
};
