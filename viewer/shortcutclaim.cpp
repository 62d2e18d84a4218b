#include "shortcutclaim.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

ShortcutClaim::ShortcutClaim(QList<QAction *> actions, QObject *parent)
    : QObject(parent), m_actions(std::move(actions))
{
}

// The editor and the line edits inside it, whichever of them holds the focus.
void ShortcutClaim::watch(QWidget *editor)
{
    editor->installEventFilter(this);
    for (QLineEdit *line : editor->findChildren<QLineEdit *>())
        line->installEventFilter(this);
}

bool ShortcutClaim::eventFilter(QObject *watched, QEvent *event)
{
    // A shortcut override that the editor does not see stays unaccepted, so the window's shortcut fires.
    if (event->type() == QEvent::ShortcutOverride && claims(*static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ShortcutClaim::claims(const QKeyEvent &key) const
{
    const QKeySequence pressed(key.keyCombination());
    for (const QAction *action : m_actions) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence &shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}
