#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// The connection component: a connection string in the ADO form of "plattwart.ini", opened on
// SQLite (Provider=SQLite) or PostgreSQL (Provider=PostgreSQL) through Qt SQL.
// Every failure throws DatabaseError with a German message that never shows a password.
class Database
{
public:
    enum class Engine { None, SQLite, PostgreSQL };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void setConnectionString(const QString &text);
    QString connectionString() const { return m_connectionString; }
    // Directory against which a relative SQLite "Data Source" is resolved.
    void setBaseDirectory(const QString &directory);

    void open();
    void close();
    bool isOpen() const;
    Engine engine() const { return m_engine; }

    // The query text for this engine: #MM/DD/YYYY# literals outside quotes become the engine's date literal.
    QString engineSql(const QString &text) const;

    // Prepares text (after engineSql) and runs it with the bound values; throws on failure.
    QSqlQuery exec(const QString &text, const QVariantList &values = {});

    // Converts a value for binding: QDate and QTime become the engine's date and time texts.
    QVariant bindable(const QVariant &value) const;

    QSqlDatabase handle() const;

private:
    QString m_connectionName;
    QString m_connectionString;
    QString m_baseDirectory;
    Engine m_engine = Engine::None;
};
