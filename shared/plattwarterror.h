#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// An error of the system, carrying the German message text that the user sees.
class PlattwartError : public std::exception
{
public:
    explicit PlattwartError(const QString &message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error raised by the database layer: connecting, querying or inserting.
class DatabaseError : public PlattwartError
{
public:
    using PlattwartError::PlattwartError;
};

// An insertion that collided with a unique key (two recorders adding one machine at once).
class DuplicateKeyError : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};
