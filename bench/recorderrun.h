#pragma once

#include <QString>
#include <string>
#include <vector>

// Whole runs of a program as cron starts them, for the benchmarks that time the recorder.
namespace recorderrun {

// The environment of a cron job: no display for Qt to find.
std::vector<std::string> environmentWithoutDisplay();

// Runs a program to its end and returns the wall-clock milliseconds it took; throws std::runtime_error when
// it cannot start or does not end with status 0.
double timedRun(const std::vector<std::string> &command, const std::vector<std::string> &environment);

// A SQLite database at path made from schema/sqlite.sql; throws std::runtime_error.
void createDatabase(const QString &path);

// A copy of the recorder in folder beside a "plattwart.ini" naming the SQLite database "plattwart.db" made
// there; returns the copy's path. Throws std::runtime_error.
QString prepareRecorder(const QString &program, const QString &folder);

} // namespace recorderrun
