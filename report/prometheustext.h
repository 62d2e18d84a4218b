#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// Metrics in the Prometheus text exposition format (version 0.0.4), as node_exporter's textfile collector
// reads them: per metric a HELP and a TYPE line, then its samples with escaped label values.
class PrometheusText
{
public:
    using Labels = QList<std::pair<QString, QString>>;

    // Starts a metric; its samples follow with sample(). type is "gauge", "counter", ...
    void metric(const QString &name, const QString &help, const QString &type);
    void sample(const Labels &labels, double value);

    const QByteArray &bytes() const { return m_bytes; }

    // Backslash, double quote and line feed as \\, \" and \n.
    static QString labelValue(const QString &value);
    // Backslash and line feed as \\ and \n.
    static QString helpText(const QString &text);
    // A sample value: integers without exponent, NaN and infinities as the format spells them.
    static QByteArray number(double value);

private:
    QString m_name;
    QByteArray m_bytes;
};
