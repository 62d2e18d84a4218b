#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A table as RFC 4180 CSV in UTF-8: comma-separated, CRLF line ends, a field in double quotes (with its
// quotes doubled) where it holds a quote, a comma, a semicolon or a line break.
class CsvWriter
{
public:
    explicit CsvWriter(const QStringList &header);

    void addRow(const QStringList &fields);
    const QByteArray &bytes() const { return m_bytes; }

    static QString field(const QString &value);

private:
    QByteArray m_bytes;
};
