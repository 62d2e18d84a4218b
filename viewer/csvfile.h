#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Writing an export: the file in one step, and the thin dialog that asks for its name.
namespace csvfile {

// Replaces path with bytes as a whole or not at all; throws PlattwartError with a German message.
void write(const QString &path, const QByteArray &bytes);

// Asks for a file name, starting with suggestedName in the user's documents folder. Empty when the user
// cancelled.
QString askName(QWidget *parent, const QString &suggestedName);

} // namespace csvfile
