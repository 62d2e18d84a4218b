#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A table as CSV in UTF-8 with CRLF line ends, a field in double quotes (with its quotes doubled) where it
// holds a quote, a comma, a semicolon or a line break. Two forms: RFC 4180 (comma-separated, decimal point),
// and the one a spreadsheet set to German opens as it is (semicolon-separated, decimal comma, a byte order
// mark so that it reads UTF-8).
class CsvWriter
{
public:
    enum class Form { Rfc4180, GermanSpreadsheet };

    explicit CsvWriter(const QStringList &header, Form form = Form::Rfc4180);

    void addRow(const QStringList &fields);
    const QByteArray &bytes() const { return m_bytes; }

    static QString field(const QString &value, Form form = Form::Rfc4180);
    // A number's text with a decimal point, in the form's decimal separator.
    static QString decimal(const QString &pointText, Form form);

private:
    QByteArray m_bytes;
    Form m_form;
};
