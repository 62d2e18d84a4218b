/*
 * Copies the report program into a temporary folder, writes its ini beside it and runs it without
 * display variables. It waits up to two minutes, then collects the exit code, standard output and
 * error text. Nothing else is meaningful until the constructor's copy succeeds (isReady). writeIni
 * and run share one folder, so the program reads the ini written last.
 */
#include "reportrun.h"

#include "testdatabase.h"

#include <QFile>
#include <QProcess>

ReportRun::ReportRun()
{
    m_program = m_folder.filePath(QStringLiteral("plattwart-report"));
    m_ready = m_folder.isValid() && QFile::copy(QStringLiteral(PLATTWART_REPORT_PROGRAM), m_program);
}

QString ReportRun::problem() const
{
    return m_ready ? QString() : QStringLiteral("cannot copy plattwart-report into a temporary folder");
}

void ReportRun::writeIni(const QByteArray &contents) const
{
    QFile file(m_folder.filePath(QStringLiteral("plattwart.ini")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

void ReportRun::writeIni(const TestDatabase &fixture, const QByteArray &extra) const
{
    writeIni("[DB]\nProvider=" + fixture.connectionString().toUtf8() + '\n' + extra);
}

ReportResult ReportRun::run(const QStringList &arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(m_program, arguments);
    ReportResult result;
    // A run that times out or crashes returns exitCode -1 and empty output, with only errorOutput
    // saying why, read from errorString.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        result.errorOutput = QStringLiteral("did not end normally: ") + process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errorOutput = QString::fromUtf8(process.readAllStandardError());
    return result;
}
