#pragma once

#include <QString>
#include <functional>

class QWidget;

// The box in which both programs show an error raised while a window is created or a handler runs.
namespace errorbox {

// Shows message in a modal box with the error icon, an OK button and the application title as caption;
// a full stop is added as tools::errorMessageText says. Returns when the user has closed it.
void show(const QString &message, QWidget *parent = nullptr);

// Runs handler; an error it raises is shown with show() and the caller carries on.
// Returns false when the handler raised an error.
bool run(QWidget *parent, const std::function<void()> &handler);

} // namespace errorbox
