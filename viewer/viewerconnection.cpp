#include "viewerconnection.h"

#include "configuredconnection.h"
#include "database.h"
#include "plattwarterror.h"

namespace {

// Opening again says nothing of a missing connection string before the error that names the file.
class SilentProviderNotice final : public ProviderNotice
{
public:
    void showNoProvider() override {}
};

} // namespace

ViewerConnection::ViewerConnection(Database &database, QString iniPath, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_iniPath(std::move(iniPath))
{
}

bool ViewerConnection::isConnected() const
{
    return m_database.isOpen() && !m_database.isLost();
}

QString ViewerConnection::noConnectionText()
{
    return QStringLiteral("Keine Verbindung zur Datenbank");
}

void ViewerConnection::open(ProviderNotice &notice)
{
    tell([this, &notice] { configuration::OpenConfiguredConnection(m_database, notice, m_iniPath); });
}

void ViewerConnection::read(const std::function<void()> &reading)
{
    tell([this, &reading] { readOnce(reading); });
}

void ViewerConnection::reopen()
{
    SilentProviderNotice notice;
    configuration::OpenConfiguredConnection(m_database, notice, m_iniPath);
}

void ViewerConnection::readOnce(const std::function<void()> &reading)
{
    if (!isConnected())
        reopen();
    try {
        reading();
    } catch (const DatabaseError &) {
        if (!m_database.isLost())
            throw;
        // Lost since the last reading: the server may be back, and the viewer only reads, so reading again
        // on a new connection repeats nothing.
        reopen();
        reading();
    }
}

// Tells the windows the state after attempt, whether it succeeded or threw.
void ViewerConnection::tell(const std::function<void()> &attempt)
{
    try {
        attempt();
    } catch (...) {
        Q_EMIT checked(isConnected());
        throw;
    }
    Q_EMIT checked(isConnected());
}
