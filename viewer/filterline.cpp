/*
 * Makes a line edit clear itself on a plain Esc while it holds text, and turn a plain Down into
 * downPressed. Every other key reaches QLineEdit as usual.
 */
#include "filterline.h"

#include <QKeyEvent>

FilterLine::FilterLine(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("Filter"));
    setPlaceholderText(QStringLiteral("Filter: Server oder Laufwerk"));
    setClearButtonEnabled(true);
    setToolTip(QStringLiteral("Zeigt die Zeilen, deren Server oder Laufwerk den Text enthält (Strg+F; Esc leert; "
                              "Eingabe öffnet den Verlauf der ersten Zeile, Pfeil nach unten geht in die Tabelle)"));
}

bool FilterLine::event(QEvent *event)
{
    // Taken before a window's Esc shortcut, which would otherwise close the window with the filter set.
    if (event->type() == QEvent::ShortcutOverride && clearsOn(event)) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void FilterLine::keyPressEvent(QKeyEvent *event)
{
    if (clearsOn(event)) {
        clear();
        return;
    }
    // Only an unmodified Down is taken; Shift+Down and the like keep the line edit's behaviour.
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
        Q_EMIT downPressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool FilterLine::clearsOn(const QEvent *event) const
{
    // Both callers pass only ShortcutOverride or key press events, and both are QKeyEvents.
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && !text().isEmpty();
}
