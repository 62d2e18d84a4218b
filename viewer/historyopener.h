#pragma once

#include "thresholds.h"

#include <QDate>
#include <QString>

class HistoryWindow;
class QWidget;
class ViewerConnection;

// Opens the windows "Verlauf" for the day grid and every overview alike, one per machine and drive: asked
// again for a drive whose window is open, it brings that one to the front. All of them belong to the main
// window, so they outlive the overview they were opened from and close, saving their state, with it.
class HistoryOpener
{
public:
    // owner: the main window.
    HistoryOpener(ViewerConnection &connection, QWidget &owner);

    // The drive's window, opened as of pickedDay on a connection opened again where needed, or, when open,
    // as it is; throws DatabaseError.
    HistoryWindow &open(const QString &machine, const QString &letter, const QDate &pickedDay);
    // The thresholds whose lines the windows draw, for the open ones and those to come.
    void setThresholds(const Thresholds &thresholds);

private:
    HistoryWindow *openWindowOf(const QString &machine, const QString &letter) const;

    ViewerConnection &m_connection;
    QWidget &m_owner;
    Thresholds m_thresholds;
};
