#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real readers of the metrics: promtool from Debian's prometheus, and prometheus-node-exporter serving
// a textfile folder on 127.0.0.1 with nothing but its textfile collector.
namespace metricsclients {

// Runs "promtool check metrics" on text; problems gets its complaints. True when it accepts the text.
bool promtoolAccepts(const QByteArray &text, QString &problems);

// The samples of an exposition text whose names start with prefix, by "name{label=value,...}" with the
// labels sorted and their values unescaped; each value as a number.
QMap<QString, double> samples(const QByteArray &text, const QString &prefix);

// A node_exporter of this test on a free port, stopped by the destructor.
class NodeExporter
{
public:
    explicit NodeExporter(const QString &textfileFolder);
    ~NodeExporter();
    NodeExporter(const NodeExporter &) = delete;
    NodeExporter &operator=(const NodeExporter &) = delete;

    // Waits until it answers and returns the text of its /metrics; problem gets why that failed.
    bool fetchMetrics(QByteArray &text, QString &problem);

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace metricsclients
