#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestDatabase;

// What a run of the program gave.
struct ReportResult
{
    int exitCode = -1;
    QByteArray output;
    QString errorOutput;

    QString outputText() const { return QString::fromUtf8(output); }
};

// The built plattwart-report, copied into a folder of its own beside a "plattwart.ini", and run there
// without a display as cron or a monitoring agent would.
class ReportRun
{
public:
    ReportRun();

    bool isReady() const { return m_ready; }
    // Why the program is not in its folder; empty when it is ready.
    QString problem() const;
    QString folder() const { return m_folder.path(); }

    void writeIni(const QByteArray &contents) const;
    // [DB] of the fixture, then extra lines (further sections).
    void writeIni(const TestDatabase &fixture, const QByteArray &extra = {}) const;

    ReportResult run(const QStringList &arguments) const;

private:
    QTemporaryDir m_folder;
    QString m_program;
    bool m_ready = false;
};
