#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Database;
class ProviderNotice;

// The viewer's connection to the database, opened from "plattwart.ini" at start and kept for the windows'
// life while it works. A reading finds it open: a connection that failed at start or was lost since (a server
// restarted under the open viewer) is opened again first, and a reading that finds it lost is run once more
// on a new one. After each attempt the windows are told whether there is a connection.
class ViewerConnection : public QObject
{
    Q_OBJECT

public:
    // iniPath names the configuration file from which the connection string is read.
    ViewerConnection(Database &database, QString iniPath, QObject *parent = nullptr);

    Database &database() const { return m_database; }
    bool isConnected() const;

    // What the windows' status bars say while there is no connection.
    static QString noConnectionText();

    // Opens the connection at start, telling "Kein Provider" through notice; throws DatabaseError.
    void open(ProviderNotice &notice);
    // Runs reading on an open connection, opening it again where needed; throws what opening or reading throws.
    void read(const std::function<void()> &reading);

Q_SIGNALS:
    // After every opening and reading: whether the connection is open now.
    void checked(bool connected);

private:
    void reopen();
    void readOnce(const std::function<void()> &reading);
    void tell(const std::function<void()> &attempt);

    Database &m_database;
    QString m_iniPath;
};
