#include "historyopener.h"

#include "historywindow.h"

HistoryOpener::HistoryOpener(Database &database, QWidget &owner)
    : m_database(database)
    , m_owner(owner)
{
}

HistoryWindow &HistoryOpener::open(const QString &machine, const QString &letter, const QDate &pickedDay)
{
    HistoryWindow *history = openWindowOf(machine, letter);
    if (!history) {
        history = new HistoryWindow(m_database, machine, letter, pickedDay, &m_owner);
        history->setAttribute(Qt::WA_DeleteOnClose);
        history->setThresholds(m_thresholds);
    }
    history->show();
    history->raise();
    history->activateWindow();
    return *history;
}

void HistoryOpener::setThresholds(const Thresholds &thresholds)
{
    m_thresholds = thresholds;
    for (HistoryWindow *history : m_owner.findChildren<HistoryWindow *>(QString(), Qt::FindDirectChildrenOnly))
        history->setThresholds(thresholds);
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
