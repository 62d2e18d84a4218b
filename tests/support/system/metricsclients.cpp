/*
 * Checks metrics text with promtool, turns exposition lines into a map of samples, and fetches
 * what a textfile-only node exporter serves. NodeExporter picks its loopback port in the
 * constructor before starting the process. fetchMetrics then waits for the start and polls the
 * HTTP endpoint through a Python script until the exporter answers. The destructor stops an
 * exporter still running.
 */
#include "metricsclients.h"

#include <QRegularExpression>
#include <QStringList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace metricsclients {

namespace {

// A port that the kernel hands out as free; another process may take it before the exporter does,
// which then fails to start and says so.
int freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // A zeroed address has port 0, so bind picks a free port, which getsockname reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (socket >= 0)
        ::close(socket);
    return port;
}

// Undoes label-value escaping: \n becomes a newline and any other escaped character stands for
// itself, so a\"b gives a"b; a lone trailing backslash is kept.
QString unescaped(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            ++i;
            text += value[i] == QLatin1Char('n') ? QLatin1Char('\n') : value[i];
        } else {
            text += value[i];
        }
    }
    return text;
}

// The labels of a sample, sorted by name: name="value" pairs separated by commas.
QString sortedLabels(const QString &labels)
{
    // Pairs are keyed by name, so b="2",a="1" becomes a=1,b=2 and both orders give one key; values
    // lose quotes and escapes, and a repeated name keeps its last value.
    static const QRegularExpression pair(QStringLiteral("(\\w+)=\"((?:[^\"\\\\]|\\\\.)*)\""));
    QMap<QString, QString> byName;
    for (const QRegularExpressionMatch &match : pair.globalMatch(labels))
        byName.insert(match.captured(1), unescaped(match.captured(2)));
    QStringList parts;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(','));
}

} // namespace

bool promtoolAccepts(const QByteArray &text, QString &problems)
{
    QProcess promtool;
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    promtool.write(text);
    promtool.closeWriteChannel();
    if (!promtool.waitForFinished(60000)) {
        problems = QStringLiteral("promtool: ") + promtool.errorString();
        return false;
    }
    // problems receives all of promtool's output whether or not it accepts the text.
    problems = QString::fromUtf8(promtool.readAll());
    return promtool.exitStatus() == QProcess::NormalExit && promtool.exitCode() == 0;
}

QMap<QString, double> samples(const QByteArray &text, const QString &prefix)
{
    // A line must be a name, optional {labels}, one space and one value, so comments and lines
    // with a timestamp do not match. foo{b="2",a="1"} 3 is stored as foo{a=1,b=2} -> 3, and a bare
    // foo 3 as foo{}.
    static const QRegularExpression sample(QStringLiteral("^(\\w+)(?:\\{(.*)\\})? (\\S+)$"));
    QMap<QString, double> values;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = sample.match(line);
        if (!match.hasMatch() || !match.captured(1).startsWith(prefix))
            continue;
        values.insert(match.captured(1) + QLatin1Char('{') + sortedLabels(match.captured(2)) + QLatin1Char('}'),
                      match.captured(3).toDouble());
    }
    return values;
}

NodeExporter::NodeExporter(const QString &textfileFolder)
    : m_port(freePort())
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("prometheus-node-exporter"),
                    {QStringLiteral("--collector.disable-defaults"), QStringLiteral("--collector.textfile"),
                     QStringLiteral("--collector.textfile.directory=") + textfileFolder,
                     QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(m_port)});
}

NodeExporter::~NodeExporter()
{
    // An exporter that never started or has already ended needs no stopping.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

bool NodeExporter::fetchMetrics(QByteArray &text, QString &problem)
{
    // waitForStarted fails when the program could not be launched; port 0 means freePort found
    // none.
    if (!m_process.waitForStarted() || m_port == 0) {
        problem = QStringLiteral("prometheus-node-exporter does not start: ") + m_process.errorString();
        return false;
    }
    // Python's HTTP client asks until the exporter listens (up to 30 seconds).
    const QString script = QStringLiteral(
        "import sys, time, urllib.request\n"
        "for attempt in range(300):\n"
        "    try:\n"
        "        sys.stdout.buffer.write(urllib.request.urlopen(sys.argv[1], timeout=10).read())\n"
        "        sys.exit(0)\n"
        "    except OSError as error:\n"
        "        failure = error\n"
        "        time.sleep(0.1)\n"
        "sys.exit(str(failure))\n");
    QProcess client;
    // The script tries up to 300 times, 0.1 seconds apart, then exits with the last error, which
    // Python writes to standard error with exit code 1.
    client.start(QStringLiteral("python3"), {QStringLiteral("-c"), script,
                                             QStringLiteral("http://127.0.0.1:%1/metrics").arg(m_port)});
    // The problem includes the client's standard error and the exporter's merged output, read as
    // its log.
    if (!client.waitForFinished(60000) || client.exitCode() != 0) {
        problem = QStringLiteral("no answer from node_exporter on port %1: %2 %3; its log: %4")
                      .arg(m_port)
                      .arg(client.errorString(), QString::fromUtf8(client.readAllStandardError()),
                           QString::fromUtf8(m_process.readAll()));
        return false;
    }
    text = client.readAllStandardOutput();
    return true;
}

} // namespace metricsclients
