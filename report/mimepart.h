#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// One entity of a MIME message (RFC 2045–2046): a UTF-8 text in quoted-printable, a PNG picture in base64
// referred to by its Content-ID, or a multipart of further entities. Lines end with '\n', as sendmail reads
// them; the mail transfer agent sends them as CRLF.
class MimePart
{
public:
    // text/SUBTYPE; charset=UTF-8, quoted-printable.
    static MimePart text(const QByteArray &subtype, const QString &text);
    // image/png, base64, shown inline; contentId without angle brackets, as "cid:" refers to it.
    static MimePart png(const QByteArray &png, const QByteArray &contentId, const QString &fileName);
    // multipart/SUBTYPE of parts; parameters follow the boundary (such as "type=\"text/html\"").
    static MimePart multipart(const QByteArray &subtype, std::vector<MimePart> parts,
                              const QByteArray &parameters = {});

    // The header lines, a blank line and the body.
    QByteArray bytes() const;

private:
    MimePart() = default;
    void appendTo(QByteArray &out) const;

    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    std::vector<MimePart> m_parts;
    QByteArray m_boundary;
};
