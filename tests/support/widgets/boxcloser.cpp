/*
 * A zero-interval timer fires whenever the event loop runs while action does. Each time, it
 * accepts the QMessageBox that is the active modal widget, if there is one, and records its title
 * and text. So action has to run an event loop, as a modal exec() does.
 */
#include "boxcloser.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

QList<Box> closeBoxesDuring(const std::function<void()> &action)
{
    QList<Box> boxes;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, &closer, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes.append({box->windowTitle(), box->text()});
            box->accept();
        }
    });
    closer.start();
    action();
    return boxes;
}
