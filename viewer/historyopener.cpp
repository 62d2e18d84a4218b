/*
 * Finds or creates history windows as direct children of the owner widget, matching visible ones
 * by machine and drive letter. It keeps a copy of the thresholds, which it hands to each new
 * window and pushes to all existing ones.
 */
#include "historyopener.h"

#include "historywindow.h"
#include "screenplace.h"
#include "viewerconnection.h"

HistoryOpener::HistoryOpener(ViewerConnection &connection, QWidget &owner)
    : m_connection(connection)
    , m_owner(owner)
{
}

HistoryWindow &HistoryOpener::open(const QString &machine, const QString &letter, const QDate &pickedDay)
{
    HistoryWindow *history = openWindowOf(machine, letter);
    if (!history) {
        // The window's constructor already reads the history, so it is built inside the
        // connection's read.
        m_connection.read([&] {
            history = new HistoryWindow(m_connection.database(), machine, letter, pickedDay, &m_owner);
        });
        // Deleted on close, which is why openWindowOf skips hidden windows.
        history->setAttribute(Qt::WA_DeleteOnClose);
        // Set before the window is placed and shown.
        history->setThresholds(m_thresholds);
        screenplace::place(*history);
    }
    // An already open window is shown, raised and activated in the same way as a new one.
    history->show();
    history->raise();
    history->activateWindow();
    return *history;
}

HistoryWindow *HistoryOpener::openWindowOf(const QString &machine, const QString &letter) const
{
    for (HistoryWindow *history : m_owner.findChildren<HistoryWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed window waits for its deletion hidden.
        if (history->isVisible() && history->history().machine() == machine && history->history().letter() == letter)
            return history;
    }
    return nullptr;
}

void HistoryOpener::setThresholds(const Thresholds &thresholds)
{
    m_thresholds = thresholds;
    // This includes hidden windows that are waiting for deletion; a window ignores limits that
    // have not changed.
    for (HistoryWindow *history : m_owner.findChildren<HistoryWindow *>(QString(), Qt::FindDirectChildrenOnly))
        history->setThresholds(thresholds);
}
