/*
 * Runs each step of a transaction as one SQL statement through Database::exec, and each failure is
 * thrown with a German lead that names the step. The constructor begins the transaction and marks
 * it open. commit clears that flag, so the destructor's rollback runs only for a transaction that
 * was not committed. The savepoint calls put their name straight into the statement text.
 */
#include "transaction.h"

#include "database.h"
#include "plattwarterror.h"

namespace {

const QString beginFailedLead = QStringLiteral("Die Transaktion konnte nicht begonnen werden");
const QString commitFailedLead = QStringLiteral("Die Transaktion konnte nicht abgeschlossen werden");
const QString savepointFailedLead = QStringLiteral("Der Sicherungspunkt der Transaktion ist fehlgeschlagen");

} // namespace

Transaction::Transaction(Database &database)
    : m_database(database)
{
    const bool sqlite = database.engine() == Database::Engine::SQLite;
    run(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), beginFailedLead);
    m_open = true;
    if (database.transactionLimits().isEmpty())
        return;
    // A constructor that throws runs no destructor: the transaction is undone here.
    try {
        run(database.transactionLimits(), beginFailedLead);
    } catch (const DatabaseError &) {
        rollback();
        throw;
    }
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

void Transaction::rollback()
{
    try {
        // Errors are swallowed here because rollback runs from the destructor, and an exception
        // leaving a destructor ends the process through std::terminate.
        m_database.exec(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // The connection is lost or closed, which has undone the transaction anyway.
    }
}

void Transaction::commit()
{
    // If COMMIT throws, m_open stays true and the destructor still sends ROLLBACK.
    run(QStringLiteral("COMMIT"), commitFailedLead);
    m_open = false;
}

void Transaction::setSavepoint(const QString &name)
{
    run(QStringLiteral("SAVEPOINT ") + name, savepointFailedLead);
}

void Transaction::rollbackToSavepoint(const QString &name)
{
    run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, savepointFailedLead);
}

void Transaction::releaseSavepoint(const QString &name)
{
    run(QStringLiteral("RELEASE SAVEPOINT ") + name, savepointFailedLead);
}

void Transaction::run(const QString &statement, const QString &failureLead)
{
    m_database.exec(statement, {}, failureLead);
}
