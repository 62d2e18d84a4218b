#pragma once

#include <QString>

class Database;

// One transaction on an open Database: begun by the constructor, stored by commit(), undone by the
// destructor unless committed, so that an error or an end of the process in the middle leaves none
// of its rows. On SQLite it takes the write lock at once (BEGIN IMMEDIATE): a read inside it can then
// never meet a writer that makes its later write impossible. On PostgreSQL it bounds its statements and
// lock waits (Database::transactionLimits). Throws DatabaseError.
class Transaction
{
public:
    explicit Transaction(Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

    // A named point inside the transaction to which a failed statement can be undone; PostgreSQL
    // otherwise refuses every further statement of a transaction after a failed one.
    void setSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);
    void releaseSavepoint(const QString &name);

private:
    void run(const QString &statement, const QString &failureLead);
    void rollback();

    Database &m_database;
    bool m_open = false;
};
