/*
 * Builds the CSV bytes row by row in m_bytes. The constructor first writes the German form's byte
 * order mark, then the header. Each addRow quotes its fields, joins them with the form's separator
 * and appends the line in UTF-8.
 */
#include "csvwriter.h"

#include <QStringBuilder>
#include <algorithm>

CsvWriter::CsvWriter(const QStringList &header, Form form)
    : m_form(form)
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
        quoted << field(value, m_form);
    const QChar separator = m_form == Form::Rfc4180 ? QLatin1Char(',') : QLatin1Char(';');
    m_bytes += (quoted.join(separator) + QStringLiteral("\r\n")).toUtf8();
}

QString CsvWriter::decimal(const QString &pointText, Form form)
{
    // For example, "12.75" becomes "12,75" in GermanSpreadsheet and stays as it is in RFC 4180.
    return form == Form::Rfc4180 ? pointText : QString(pointText).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString CsvWriter::field(const QString &value, Form form)
{
    // In RFC 4180 the semicolon is quoted too: spreadsheets set to German split on it. The German form's
    // decimal commas need no quotes.
    const bool rfc4180 = form == Form::Rfc4180;
    const bool needsQuotes = std::any_of(value.cbegin(), value.cend(), [rfc4180](QChar c) {
        return c == u'"' || c == u';' || c == u'\r' || c == u'\n' || (rfc4180 && c == u',');
    });
    if (!needsQuotes)
        return value;
    QString doubled = value;
    // Example: a"b becomes "a""b" once its quotes are doubled and the field is wrapped in quotes.
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') % doubled % QLatin1Char('"');
}
