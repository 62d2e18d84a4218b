/*
 * Drives outside programs as blocking child processes: mailcheck.py for checks whose JSON output
 * becomes the result, headless Chromium for screenshots and DOM dumps, smtpsink.py as a running
 * SMTP server and msmtp as sender. Helpers report failure through a problem string and an empty
 * result. A probe takes three runs in order. mailcheck.py writes a probe copy beside the HTML,
 * Chromium screenshots that copy, and a second Chromium run dumps its DOM for the probe's text.
 */
#include "mailtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <unistd.h>

namespace mailtools {

namespace {

const QString scriptFolder = QStringLiteral(PLATTWART_MAIL_SCRIPTS);
// Debian's Python, which has the packages of packages-test.txt (python3-aiosmtpd), whatever else PATH finds.
const QString python = QStringLiteral("/usr/bin/python3");

bool runTool(const QString &program, const QStringList &arguments, QByteArray &output, QString &problem)
{
    QProcess tool;
    tool.start(program, arguments);
    // A timeout, a crash and a non-zero exit all count as failure; the error string and standard
    // error together say which.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        problem = program + QStringLiteral(": ") + tool.errorString() + QString::fromUtf8(tool.readAllStandardError());
        return false;
    }
    output = tool.readAllStandardOutput();
    return true;
}

QJsonObject runCheck(const QStringList &arguments, QString &problem)
{
    QByteArray output;
    if (!runTool(python, QStringList{scriptFolder + QStringLiteral("/mailcheck.py")} + arguments, output, problem))
        return {};
    // Output that is not a JSON object gives an empty object while problem stays as it was.
    return QJsonDocument::fromJson(output).object();
}

// The flags for a quiet headless run that fetches nothing of its own; as root Chromium needs --no-sandbox.
QStringList chromiumFlags(const QString &profile)
{
    QStringList flags{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                      QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                      QStringLiteral("--disable-sync"), QStringLiteral("--hide-scrollbars"),
                      QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--virtual-time-budget=10000")};
    if (::geteuid() == 0)
        flags << QStringLiteral("--no-sandbox");
    return flags;
}

} // namespace

QJsonObject checkMessage(const QString &path, const QString &renderFolder, QString &problem)
{
    return runCheck({QStringLiteral("message"), path, renderFolder}, problem);
}

QJsonObject checkPage(const QString &path, QString &problem)
{
    return runCheck({QStringLiteral("page"), path}, problem);
}

namespace {

// Takes a screenshot of html in a window of windowWidth pixels, the page laid out pageWidth pixels wide (0: as
// wide as the window), then returns the text of the element of the probe's copy whose id is probeId.
QString probeInChromium(const QString &html, int windowWidth, int pageWidth, const QString &screenshot,
                        const QByteArray &probeId, QString &problem)
{
    // One temporary profile holds a separate user-data folder for each Chromium run, shot and dom;
    // it is removed when the function returns.
    const QTemporaryDir profile;
    const QString windowSize = QStringLiteral("--window-size=%1,1400").arg(windowWidth);
    // The probe copy sits beside the HTML; /tmp/x/mail.html gives /tmp/x/mail-probe.html, so paths
    // relative to that folder resolve alike.
    const QString probe = QFileInfo(html).dir().filePath(QFileInfo(html).completeBaseName() + QStringLiteral("-probe.html"));
    QByteArray ignored;
    // The short-circuiting || stops at the first failing tool, leaving its problem in place.
    if (!runTool(python, {scriptFolder + QStringLiteral("/mailcheck.py"), QStringLiteral("probe"), html, probe,
                          QString::number(pageWidth)},
                 ignored, problem)
        || !runTool(QStringLiteral("chromium"),
                    chromiumFlags(profile.filePath(QStringLiteral("shot")))
                        << windowSize << QStringLiteral("--screenshot=") + screenshot << QUrl::fromLocalFile(probe).toString(),
                    ignored, problem))
        return {};
    QByteArray dom;
    if (!runTool(QStringLiteral("chromium"),
                    chromiumFlags(profile.filePath(QStringLiteral("dom")))
                        << windowSize << QStringLiteral("--dump-dom") << QUrl::fromLocalFile(probe).toString(),
                    dom, problem))
        return {};
    // The result is the text after <p id="probeId"> up to the next '<'; <p id="width">WIDTH 640 OF
    // 600</p> gives "WIDTH 640 OF 600". A missing probe is returned as text, with problem
    // untouched.
    const QByteArray marker = "<p id=\"" + probeId + "\">";
    const qsizetype start = dom.indexOf(marker);
    if (start < 0)
        return QStringLiteral("no probe in the page Chromium loaded");
    const qsizetype text = start + marker.size();
    return QString::fromUtf8(dom.mid(text, dom.indexOf('<', text) - text));
}

} // namespace

QString renderInChromium(const QString &html, const QString &screenshot, QString &problem)
{
    return probeInChromium(html, 600, 0, screenshot, "probe", problem);
}

// For width 320 the window is 500 pixels wide but the page is laid out at 320, so the probe
// measures the narrow layout.
QString widthInChromium(const QString &html, int width, const QString &screenshot, QString &problem)
{
    // Headless Chromium's window is at least 500 pixels wide.
    return probeInChromium(html, std::max(width, 500), width, screenshot, "width", problem);
}

SmtpSink::SmtpSink(const QString &folder)
{
    m_process.start(python, {scriptFolder + QStringLiteral("/smtpsink.py"), folder});
    // The sink must print one line "ready <port>" once it listens; "ready 2525" gives port 2525,
    // and any other line leaves port 0 with that line as the problem.
    if (!m_process.waitForReadyRead(30000)) {
        m_problem = QStringLiteral("smtpsink.py: ") + m_process.errorString() + QString::fromUtf8(m_process.readAllStandardError());
        return;
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith("ready "))
        m_port = line.mid(6).toInt();
    else
        m_problem = QStringLiteral("smtpsink.py said: ") + QString::fromUtf8(line);
}

SmtpSink::~SmtpSink()
{
    // Asks the sink to stop, kills it if it has not ended within 10 seconds, then waits again for
    // it to be gone.
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

bool sendWithMsmtp(const QByteArray &message, int port, const QString &sender, QString &problem)
{
    QProcess msmtp;
    msmtp.start(QStringLiteral("msmtp"), {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(port),
                                          QStringLiteral("--auth=off"), QStringLiteral("--tls=off"),
                                          QStringLiteral("--from=") + sender, QStringLiteral("-t")});
    // The whole message goes to msmtp's standard input; closing the write channel ends that input,
    // which -t reads to the end.
    msmtp.write(message);
    msmtp.closeWriteChannel();
    if (!msmtp.waitForFinished(60000) || msmtp.exitStatus() != QProcess::NormalExit || msmtp.exitCode() != 0) {
        problem = QStringLiteral("msmtp: ") + msmtp.errorString() + QString::fromUtf8(msmtp.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace mailtools
