#pragma once

#include <QString>
#include <optional>

class QTableView;
class QWidget;

// What the viewer's windows remember between runs, in the user's settings (organisation "Plattwart",
// on Linux ~/.config/Plattwart/plattwartViewer.conf), one group per window. A value that is missing or
// cannot be read gives nothing, so the window keeps its defaults.
class WindowMemory
{
public:
    explicit WindowMemory(QString group);

    void saveGeometry(const QWidget &window) const;
    // Places window as saved, where that is on a screen that exists; returns whether it did.
    bool restoreGeometry(QWidget &window) const;

    void saveColumnWidths(const QTableView &table) const;
    void restoreColumnWidths(QTableView &table) const;

    void saveInteger(const QString &key, int value) const;
    // The saved whole number, where it lies within [lowest, highest].
    std::optional<int> integer(const QString &key, int lowest, int highest) const;
    void saveFlag(const QString &key, bool value) const;
    std::optional<bool> flag(const QString &key) const;

private:
    QString key(const QString &name) const;

    QString m_group;
};
