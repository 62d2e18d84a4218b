/*
 * Shows errors in a modal box: run() calls a handler and hands any PlattwartError or standard
 * exception it throws to show(), which blocks until the user closes the box.
 */
#include "errorbox.h"

#include "plattwarterror.h"
#include "tools.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace errorbox {

void show(const QString &message, QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    tools::errorMessageText(message), QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

bool run(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const PlattwartError &error) {
        show(error.message(), parent);
    } catch (const std::exception &error) {
        // The exception's what() text is decoded in the local 8-bit encoding.
        show(QString::fromLocal8Bit(error.what()), parent);
    }
    return false;
}

} // namespace errorbox
