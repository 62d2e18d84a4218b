#include "csvwriter.h"

#include <QStringBuilder>
#include <algorithm>

CsvWriter::CsvWriter(const QStringList &header)
{
    addRow(header);
}

void CsvWriter::addRow(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &value : fields)
        quoted << field(value);
    m_bytes += (quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
}

QString CsvWriter::field(const QString &value)
{
    // The semicolon is quoted too: spreadsheets set to German split on it.
    static const QString special = QStringLiteral("\",;\r\n");
    const bool needsQuotes = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); });
    if (!needsQuotes)
        return value;
    QString doubled = value;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') % doubled % QLatin1Char('"');
}
