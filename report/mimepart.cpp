/*
 * Builds MIME entities as byte strings. The text and png factories fill the headers and a body
 * that is already encoded; multipart stores child parts and a fresh random boundary. bytes()
 * writes recursively through appendTo: the headers, a blank line, then either the body or each
 * child preceded by a boundary line, followed by the closing boundary.
 */
#include "mimepart.h"

#include "quotedprintable.h"

#include <QRandomGenerator>

namespace {

// Base64 output is cut into lines of 76 characters, the MIME limit for encoded lines.
constexpr int base64LineLength = 76;

// "=_" never occurs in quoted-printable or base64 text, so the boundary cannot turn up inside a part.
QByteArray newBoundary()
{
    // 64 random bits in hex, so nested multiparts in one message get distinct boundaries with
    // overwhelming likelihood.
    const quint64 random = QRandomGenerator::global()->generate64();
    return "=_plattwart_" + QByteArray::number(random, 16);
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Reserves the encoded size plus one newline per 76 characters, plus one for a short last
    // line.
    out.reserve(encoded.size() + encoded.size() / base64LineLength + 1);
    // The last piece may be shorter than 76 characters; empty data gives an empty body with no
    // lines at all.
    for (qsizetype i = 0; i < encoded.size(); i += base64LineLength)
        out += encoded.mid(i, base64LineLength) + '\n';
    return out;
}

// A file name in a header parameter: ASCII letters, digits and ".-_" only, which need no quoting rules.
QByteArray plainFileName(const QString &name)
{
    QByteArray out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? char(c.unicode()) : '_';
    return out;
}

} // namespace

MimePart MimePart::text(const QByteArray &subtype, const QString &text)
{
    MimePart part;
    part.m_headers = {{"Content-Type", "text/" + subtype + "; charset=UTF-8"},
                      {"Content-Transfer-Encoding", "quoted-printable"}};
    part.m_body = quotedprintable::encode(text.toUtf8());
    // Guarantees a final newline, so the boundary line that follows this part starts on a line of
    // its own.
    if (!part.m_body.endsWith('\n'))
        part.m_body += '\n';
    return part;
}

MimePart MimePart::png(const QByteArray &png, const QByteArray &contentId, const QString &fileName)
{
    MimePart part;
    const QByteArray name = plainFileName(fileName);
    part.m_headers = {{"Content-Type", "image/png; name=\"" + name + '"'},
                      {"Content-Transfer-Encoding", "base64"},
                      {"Content-ID", '<' + contentId + '>'},
                      {"Content-Disposition", "inline; filename=\"" + name + '"'}};
    part.m_body = base64Lines(png);
    return part;
}

MimePart MimePart::multipart(const QByteArray &subtype, std::vector<MimePart> parts, const QByteArray &parameters)
{
    MimePart part;
    part.m_boundary = newBoundary();
    // The boundary parameter is folded onto a continuation line that starts with a blank.
    QByteArray type = "multipart/" + subtype + ";\n boundary=\"" + part.m_boundary + '"';
    if (!parameters.isEmpty())
        type += ";\n " + parameters;
    part.m_headers = {{"Content-Type", type}};
    part.m_parts = std::move(parts);
    return part;
}

QByteArray MimePart::bytes() const
{
    QByteArray out;
    appendTo(out);
    return out;
}

void MimePart::appendTo(QByteArray &out) const
{
    for (const auto &[name, value] : m_headers)
        out += name + ": " + value + '\n';
    // The empty line ends the header block, as MIME requires, even when the body is empty.
    out += '\n';
    if (m_parts.empty()) {
        out += m_body;
        return;
    }
    for (const MimePart &part : m_parts) {
        // Each child is preceded by "--boundary"; the closing line below adds a trailing "--".
        out += "--" + m_boundary + '\n';
        part.appendTo(out);
    }
    out += "--" + m_boundary + "--\n";
}
