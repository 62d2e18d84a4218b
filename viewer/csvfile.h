#pragma once

#include "csvwriter.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

// Writing an export: the file in one step, and the thin dialog that asks for its name.
namespace csvfile {

// Replaces path with bytes as a whole or not at all; throws PlattwartError with a German message.
void write(const QString &path, const QByteArray &bytes);

// Where to export, and in which of the two forms.
struct Target
{
    QString path;
    CsvWriter::Form form = CsvWriter::Form::Rfc4180;
};

// Asks for a file name, starting with suggestedName in the user's documents folder, and the form (RFC 4180 or
// a German spreadsheet's). Nothing when the user cancelled.
std::optional<Target> ask(QWidget *parent, const QString &suggestedName);

} // namespace csvfile
