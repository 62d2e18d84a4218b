#include "engineconnection.h"

#include "plattwarterror.h"

EngineConnection::EngineConnection(const ConnectionString &settings)
    : m_settings(settings)
{
}

void EngineConnection::fail(const QString &lead, const QString &cause, const QString &engineMessage,
                            bool duplicateKey) const
{
    const QString message = engineMessage.trimmed();
    const QString detail = cause.isEmpty() ? message : cause + QStringLiteral(" Die Datenbank meldet: ") + message;
    const QString text = m_settings.hideSecrets(lead + QStringLiteral(": ") + detail);
    if (duplicateKey)
        throw DuplicateKeyError(text);
    throw DatabaseError(text);
}
