#pragma once

#include "mailaddress.h"
#include "mimepart.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// A mail message (RFC 5322) for "sendmail -t": From, To, Subject, Date, Message-ID and MIME-Version, then
// the body entity.
class MailMessage
{
public:
    MailMessage(MailAddress from, std::vector<MailAddress> to, QString subject, MimePart body);

    // The whole message; messageId with its angle brackets (mailheader::messageId).
    QByteArray bytes(const QDateTime &date, const QByteArray &messageId) const;

private:
    MailAddress m_from;
    std::vector<MailAddress> m_to;
    QString m_subject;
    MimePart m_body;
};
