#pragma once

#include <QByteArray>
#include <QString>

class QTemporaryDir;

// The INI files that both readers are tested on: the file's bytes and the value of key "Provider" in
// section "DB", or noValue for the default.
namespace inifixtures {

extern const QString noValue;

// A file whose section "DB" holds "Provider=" and valueText.
QByteArray dbProvider(const QByteArray &valueText);

// Writes contents to "plattwart.ini" in dir and gives its path; ends the test program where it cannot.
QString writeIni(const QTemporaryDir &dir, const QByteArray &contents);

// Adds the columns "contents" (QByteArray) and "expected" (QString) and one row per file.
void addValueRows();

} // namespace inifixtures
