#pragma once

#include <QList>
#include <QObject>

class QAction;
class QKeyEvent;
class QWidget;

// Gives a window's actions their keys before a text editor takes them: watched widgets (a date picker, a
// filter line) would otherwise keep keys such as Ctrl+U, which X11's key scheme binds to deleting the line.
class ShortcutClaim : public QObject
{
    Q_OBJECT

public:
    // The claim belongs to parent; actions must outlive it.
    ShortcutClaim(QList<QAction *> actions, QObject *parent);

    void watch(QWidget *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool claims(const QKeyEvent &key) const;

    QList<QAction *> m_actions;
};
