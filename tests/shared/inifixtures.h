#pragma once

#include <QByteArray>
#include <QString>

// The INI files that both readers are tested on: the file's bytes and the value of key "Provider" in
// section "DB", or noValue for the default.
namespace inifixtures {

extern const QString noValue;

// A file whose section "DB" holds "Provider=" and valueText.
QByteArray dbProvider(const QByteArray &valueText);

// Adds the columns "contents" (QByteArray) and "expected" (QString) and one row per file.
void addValueRows();

} // namespace inifixtures
