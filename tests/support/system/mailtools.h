#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The outside tools of the morning-mail tests: Python's email package reading a message (mailcheck.py), an
// SMTP sink on 127.0.0.1 (smtpsink.py), msmtp as the mail transfer agent, and headless Chromium.
namespace mailtools {

// What mailcheck.py found in a message (RENDER_FOLDER: where it writes mail.html and its pictures), or in a
// page; problem gets why it could not run.
QJsonObject checkMessage(const QString &path, const QString &renderFolder, QString &problem);
QJsonObject checkPage(const QString &path, QString &problem);

// Renders html at 600 px into a PNG screenshot and returns what a copy that counts the loaded pictures
// wrote into its page ("LOADED n OF m"); problem gets why Chromium failed.
QString renderInChromium(const QString &html, const QString &screenshot, QString &problem);
// Renders html width pixels wide into a PNG screenshot and returns how wide the page is there ("WIDTH n OF
// width": n above width means scrolling sideways).
QString widthInChromium(const QString &html, int width, const QString &screenshot, QString &problem);

// The sink, listening from the constructor on; stopped by the destructor.
class SmtpSink
{
public:
    explicit SmtpSink(const QString &folder);
    ~SmtpSink();
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    int port() const { return m_port; }
    QString problem() const { return m_problem; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_problem;
};

// Sends message with msmtp -t (recipients from its header) to the sink on port; problem gets msmtp's words.
bool sendWithMsmtp(const QByteArray &message, int port, const QString &sender, QString &problem);

} // namespace mailtools
