#include "csvwriter.h"

#include <QStringBuilder>
#include <algorithm>

CsvWriter::CsvWriter(const QStringList &header, Form form)
    : m_separator(form == Form::Rfc4180 ? QLatin1Char(',') : QLatin1Char(';'))
{
    if (form == Form::GermanSpreadsheet)
        m_bytes = QByteArrayLiteral("\xEF\xBB\xBF");
    addRow(header);
}

void CsvWriter::addRow(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &value : fields)
        quoted << field(value);
    m_bytes += (quoted.join(m_separator) + QStringLiteral("\r\n")).toUtf8();
}

QString CsvWriter::decimal(const QString &pointText, Form form)
{
    return form == Form::Rfc4180 ? pointText : QString(pointText).replace(QLatin1Char('.'), QLatin1Char(','));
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
