/*
 * Builds the whole message as bytes: header fields in a fixed order with bare LF line ends, then
 * the body entity's bytes directly after MIME-Version.
 */
#include "mailmessage.h"

#include "mailheader.h"

MailMessage::MailMessage(MailAddress from, std::vector<MailAddress> to, QString subject, MimePart body)
    : m_from(std::move(from)), m_to(std::move(to)), m_subject(std::move(subject)), m_body(std::move(body))
{
}

QByteArray MailMessage::bytes(const QDateTime &date, const QByteArray &messageId) const
{
    QByteArray to;
    for (const MailAddress &address : m_to)
        to += (to.isEmpty() ? QByteArray() : QByteArray(",\n ")) + address.headerText();
    return "From: " + m_from.headerText() + "\nTo: " + to + "\nSubject: " + mailheader::encodedText(m_subject)
         + "\nDate: " + mailheader::dateText(date) + "\nMessage-ID: " + messageId + "\nMIME-Version: 1.0\n"
         + m_body.bytes();
}
