#pragma once

#include "connectionstring.h"
#include "queryresult.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class ResultRow;

// One open connection through an engine's own library, which it owns and closes. Statements come as
// text after SqlDialect::engineSql in UTF-8, with '?' placeholders and values already bindable. Every
// failure throws DatabaseError (DuplicateKeyError for a unique-key collision) with the caller's lead, the
// failure's cause where failurecause knows it and the engine's message, the connection string's passwords
// hidden. A forward-only result shares the connection, which then lives until the result ends.
class EngineConnection : public std::enable_shared_from_this<EngineConnection>
{
public:
    using RowHandler = std::function<void(const ResultRow &)>;

    virtual ~EngineConnection() = default;
    EngineConnection(const EngineConnection &) = delete;
    EngineConnection &operator=(const EngineConnection &) = delete;

    virtual QueryResult exec(const QByteArray &sql, const QVariantList &values, const QString &failureLead,
                             QueryResult::Rows rows) = 0;
    // Hands every row to onRow, read straight from the engine without a QVariant per value.
    virtual void readRows(const QByteArray &sql, const QVariantList &values, const RowHandler &onRow,
                          const QString &failureLead) = 0;
    // The statement that bounds statements and lock waits for the rest of the open transaction; empty
    // where nothing is to be set.
    virtual QString transactionLimits() const { return {}; }
    // Whether the engine has lost the connection (a server restarted or gone): no statement can run on it
    // again, a new connection is needed.
    virtual bool isLost() const { return false; }

protected:
    // settings: the connection string, whose passwords no message shows.
    explicit EngineConnection(const ConnectionString &settings);

    // Throws for a failed call: lead, a colon, then cause (where not empty) and engineMessage, quoted after a
    // cause.
    [[noreturn]] void fail(const QString &lead, const QString &cause, const QString &engineMessage,
                           bool duplicateKey) const;

private:
    ConnectionString m_settings;
};
