// Database::readRows, apart from the rest of the connection so that a program that never calls it does not
// link SQLite's library.
#include "database.h"

#include "enginerows.h"

void Database::readRows(const QString &text, const QVariantList &values, const RowHandler &onRow,
                        const QString &failureLead)
{
    requireOpen();
    const QString lead = failureLead.isEmpty() ? generalFailureLead() : failureLead;
    const QByteArray sql = engineSql(text).toUtf8();
    const QVariantList bound = bindableValues(values);
    const enginerows::Request request{*this, sql, bound, onRow, lead};
    if (m_engine == Engine::PostgreSQL)
        enginerows::readPostgres(request);
    else
        enginerows::readSqlite(request);
}
