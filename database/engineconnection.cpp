#include "engineconnection.h"

#include "plattwarterror.h"

EngineConnection::EngineConnection(const ConnectionString &settings)
    : m_settings(settings)
{
}

void EngineConnection::fail(const QString &lead, const QString &cause, const QString &engineMessage,
                            bool duplicateKey) const
{
    // libpq continues a message on lines that start with a tab; in quotes, its text ends visibly, and a box's
    // full stop follows the quote rather than libpq's question mark.
    const QString message = engineMessage.trimmed().replace(QStringLiteral("\n\t"), QStringLiteral(" "));
    const QString quoted = QStringLiteral("„") + message + QStringLiteral("“");
    const QString detail = cause.isEmpty() ? message
        : message.isEmpty()                ? cause
                                           : cause + QStringLiteral(" Die Datenbank meldet: ") + quoted;
    const QString text = m_settings.hideSecrets(lead + QStringLiteral(": ") + detail);
    if (duplicateKey)
        throw DuplicateKeyError(text);
    throw DatabaseError(text);
}
